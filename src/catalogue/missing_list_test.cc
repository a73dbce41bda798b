// The list of pages without a thumbnail: which bytes are a list the program wrote, and so its own
// to replace or remove, and which are someone else's file of that name.
#include "catalogue/missing_list.h"

#include <gtest/gtest.h>

namespace {

// The table runs each text through both modes of is_missing_list. The cut mode matters because
// remove_leftover_temporaries deletes a file on its answer, so a text wrongly accepted there would
// cost someone their file.
TEST(is_missing_list, only_page_names_on_lines_ended_by_cr_lf) {
  struct listed {
    const char* what;
    std::string_view bytes;
    bool whole;  // is_missing_list(bytes)
    // It is true wherever `whole` is, since cut only relaxes the check of a last line without CR
    // LF.
    bool cut;    // is_missing_list(bytes, true)
  };
  // In "cut in a line", "a.htm" passes as a whole line, so the unfinished "b.h" needs only to be
  // free of CR, LF and NUL; "a.ht" alone fails because no whole line precedes it. The NUL case
  // gives its length, 8, since a plain literal would end at the NUL.
  const listed cases[] = {
      {"one page", "a.htm\r\n", true, true},
      {"every page ending", "a.htm\r\nb.HTML\r\nc.mht\r\nd.mhtml\r\n", true, true},
      {"Shift-JIS with a 0x5C byte", "\x95\x5C.htm\r\n", true, true},
      {"nothing", "", false, false},
      {"a note", "an earlier list", false, false},
      {"a line that is no page", "a.htm\r\nnotes.txt\r\n", false, false},
      {"pages in folders below htm", "htm/a.htm\r\nb/c/d.html\r\n", true, true},
      {"an empty folder name", "a//b.htm\r\n", false, false},
      {"a slash first", "/a.htm\r\n", false, false},
      {"a folder up", "../a.htm\r\n", false, false},
      {"a folder and no page", "a.htm/\r\n", false, false},
      {"a folder that is no page", "a.htm\r\nsub\r\n", false, false},
      {"a bare LF", "a.htm\nb.htm\r\n", false, false},
      {"an empty line", "a.htm\r\n\r\nb.htm\r\n", false, false},
      {"a NUL", std::string_view("a\0.htm\r\n", 8), false, false},
      {"cut in a line", "a.htm\r\nb.h", false, true},
      {"cut between CR and LF", "a.htm\r\nb.htm\r", false, true},
      {"cut in the first line", "a.ht", false, false},
      {"cut, and no page before", "a.htm\r\nnotes\r\nb", false, false},
  };
  for (const listed& c : cases) {
    EXPECT_EQ(is_missing_list(c.bytes), c.whole) << c.what;
    EXPECT_EQ(is_missing_list(c.bytes, true), c.cut) << c.what;
  }
}

TEST(missing_list_bytes, one_name_to_a_line) {
  EXPECT_EQ(missing_list_bytes({"a.htm", "b.mhtml"}), "a.htm\r\nb.mhtml\r\n");
  // What the writer gives must pass the check, or the next run would not know its own list and
  // would go on to a numbered name.
  EXPECT_TRUE(is_missing_list(missing_list_bytes({"a.htm", "b.mhtml"})));
  EXPECT_EQ(missing_list_bytes({"a.htm", "sub/b.htm"}), "a.htm\r\nsub/b.htm\r\n");
  EXPECT_TRUE(is_missing_list(missing_list_bytes({"jun/b/1.htm"})));
}

}  // namespace
