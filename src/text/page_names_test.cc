// Which names are pages, and the order names are listed in.
#include "text/page_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/name_order.h"

namespace {

TEST(page_names, pages_end_in_htm_or_html_in_any_case) {
  struct {
    const char* name;
    bool page;
  } const cases[] = {
      {"a.htm", true},      {"a.HTM", true},
      {"a.Html", true},     {".htm", true},
      {"a.htmx", false},    {"a.htm~", false},
      {"a.txt", false},     {"htm", false},
      {"a.ht", false},      {"a_htm", false},
      {"", false},          {"\x83\x5c.htm", true},
      {"a.htm.txt", false}, {"\xef\xbc\xa8.htm", true},  // a full-width letter before: still a page
  };
  for (const auto& c : cases) EXPECT_EQ(is_page_file_name(c.name), c.page) << c.name;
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
