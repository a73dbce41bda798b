// Recognising a row file's row, telling which run wrote it, and the catalogue's order. A row is
// made here by the tool's own format_row, so the catalogue and the tool cannot drift apart.
#include "catalogue/rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "conversion/output_formats.h"
#include "conversion/text_output.h"

namespace {

std::string tool_row(std::string_view link, std::string_view image, std::string_view line) {
  return to_crlf(format_row(link, image, line));
}

TEST(parse_row, takes_every_row_the_tool_writes) {
  struct {
    const char* link;
    const char* image;
    const char* line;
  } const cases[] = {
      {"a.htm", "1718000000001", "first line"},
      {"a.htm", "", ""},                                     // an empty page's row
      {"a&b\"c.htm", "1718000000001", "x"},                  // escaped in the links
      {"x.htm", "1718000000001", "</a></td></tr>\r\n<tr>"},  // the line is the page's, markup too
      {"\x83\x5c.htm", "", "\x83\x5c\x82\xa0"},              // Shift-JIS with a 0x5C trail byte
  };
  for (const auto& c : cases) {
    // The line's own CR LF is no row's: the tool strips them from the page.
    const std::string line = std::string(c.line).substr(0, std::string(c.line).find('\r'));
    const std::string bytes = tool_row(c.link, c.image, line);
    row_fields fields{};
    ASSERT_TRUE(parse_row(bytes, &fields)) << bytes;
    EXPECT_EQ(fields.href, href_escape(c.link));
    EXPECT_EQ(fields.image_name, c.image);
  }
}

TEST(parse_row, refuses_what_the_tool_never_writes) {
  const std::string good = tool_row("a.htm", "1718000000001", "line");
  std::string with_zero = good;  // in the first line, which the tool cuts at a zero byte
  with_zero[good.rfind("line")] = '\0';
  const std::string cases[] = {
      "",
      "notes\r\n",
      good.substr(0, good.size() - 2),             // no line end
      good + "more\r\n",                           // a second line
      good + good,                                 // two rows
      tool_row("a.htm", "171800000000", "line"),   // 12 digits
      tool_row("a.htm", "17180000000x1", "line"),  // not digits
      with_zero,
      tool_row("a.htm", "", "li\rne"),
  };
  for (const std::string& bytes : cases) {
    row_fields fields{};
    EXPECT_FALSE(parse_row(bytes, &fields)) << bytes;
  }
  // Two different links in one row: a row edited by hand into another shape.
  std::string mixed = good;
  mixed[mixed.find("a.htm")] = 'b';
  row_fields fields{};
  EXPECT_FALSE(parse_row(mixed, &fields));
}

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
