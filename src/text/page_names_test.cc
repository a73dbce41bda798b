// Which names are pages, and the order names are listed in.
#include "text/page_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/name_order.h"

namespace {

TEST(page_names, pages_end_in_htm_html_mht_or_mhtml_in_any_case) {
  struct {
    const char* name;
    bool page;
    bool archive;
  } const cases[] = {
      {"a.htm", true, false},      {"a.HTM", true, false},
      {"a.Html", true, false},     {".htm", true, false},
      {"a.htmx", false, false},    {"a.htm~", false, false},
      {"a.txt", false, false},     {"htm", false, false},
      {"a.ht", false, false},      {"a_htm", false, false},
      {"", false, false},          {"\x83\x5c.htm", true, false},
      {"a.htm.txt", false, false}, {"\xef\xbc\xa8.htm", true, false},  // a full-width letter first
      {"a.mht", true, true},       {"a.MHT", true, true},
      {"a.mhtml", true, true},     {"a.MHtml", true, true},
      {".mht", true, true},        {"a.mhtm", false, false},
      {"a.mht~", false, false},    {"a.mhtmlx", false, false},
      {"a_mht", false, false},     {"a.mht.htm", true, false},
      {"a.htm.mht", true, true},   {"mht", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_page_file_name(c.name), c.page) << c.name;
    EXPECT_EQ(is_archive_file_name(c.name), c.archive) << c.name;
  }
}

TEST(name_order, letters_compare_as_capitals_then_bytes) {
  // a-z sort as A-Z, so "zy" falls between "Z" and "["; "_" (0x5F) after "Z", before "a" only by
  // bytes; a name equal so to another follows it by its bytes; a shorter name first.
  const std::vector<std::string> listed = {"[.htm", "b.htm", "_.htm", "zy.htm", "Z.htm",
                                           "2.htm", "A.htm", "a.htm", "ab.htm", "\x83\x5c.htm"};
  std::vector<std::string> sorted = listed;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return ntfs_before(a, b); });
  const std::vector<std::string> expected = {"2.htm", "A.htm",  "a.htm", "ab.htm", "b.htm",
                                             "Z.htm", "zy.htm", "[.htm", "_.htm",  "\x83\x5c.htm"};
  EXPECT_EQ(sorted, expected);
}

}  // namespace
