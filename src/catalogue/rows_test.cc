// Telling which run wrote a row file, and the catalogue's order.
#include "catalogue/rows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(row_number, tells_the_run_from_the_name) {
  struct {
    const char* row_file;
    const char* page;
    long number;
  } const cases[] = {
      {"foo.txt", "foo.htm", 0},           {"foo_0001.txt", "foo.htm", 1},
      {"foo_0012.txt", "foo.html", 12},    {"foo_10000.txt", "foo.htm", 10000},
      {"foo.TXT", "foo.htm", 0},           {"a.b_0003.txt", "a.b.htm", 3},
      {"foo_001.txt", "foo.htm", -1},      {"foo_x001.txt", "foo.htm", -1},
      {"renamed.txt", "foo.htm", -1},      {"foo-0001.txt", "foo.htm", -1},
      {"foo_0001.txt", "foo_0001.htm", 0},  // the page's own name holds the number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(row_number(c.row_file, c.page), c.number) << c.row_file << " of " << c.page;
  }
}

TEST(order_rows, newest_image_first_then_those_without_by_name) {
  const auto make = [](const char* page, const char* image) {
    return catalogue_row{
        .page = page, .row_file = "", .bytes = "", .image_name = image, .number = 0};
  };
  std::vector<catalogue_row> rows = {make("b.htm", ""),
                                     make("old.htm", "1000000000001"),
                                     make("_x.htm", ""),
                                     make("A.htm", ""),
                                     make("new.htm", "1999999999999"),
                                     make("same2.htm", "1500000000000"),
                                     make("same1.htm", "1500000000000")};
  order_rows(rows);
  std::vector<std::string> pages(rows.size());
  std::ranges::transform(rows, pages.begin(), &catalogue_row::page);
  // NTFS's order: "_" after the letters, which compare as upper case.
  EXPECT_EQ(pages, (std::vector<std::string>{"new.htm", "same1.htm", "same2.htm", "old.htm",
                                             "A.htm", "b.htm", "_x.htm"}));
}

}  // namespace
