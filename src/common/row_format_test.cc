// The row both programs share: written byte for byte, and every row morivane writes read back.
// The rows read here are made by format_row itself, so the reader cannot drift from the writer.
#include "common/row_format.h"

#include <gtest/gtest.h>

#include "common/text_output.h"

namespace {

TEST(format_row, fills_the_template) {
  EXPECT_EQ(format_row("foo.htm", "1234567890123", "first <b>line</b>"),
            "<tr valign=\"middle\"><td align=\"center\" height=\"64\"><a href=\"./htm/foo.htm\">"
            "<img src=\"./cat/1234567890123c.jpg\" border=0></a></td><td>\x81\x40"
            "<a href=\"./htm/foo.htm\">first <b>line</b></a></td></tr>\n");
}

TEST(format_row, empty_results_give_a_bare_thumbnail_path) {
  const std::string row = format_row(".htm", "", "");
  EXPECT_NE(row.find("<img src=\"./cat/c.jpg\""), std::string::npos);
  EXPECT_NE(row.find("<a href=\"./htm/.htm\"></a>"), std::string::npos);
}

// The link form comes percent-encoded from the platform layer; what is left is the markup.
TEST(href_escape, escapes_markup_only) {
  struct {
    const char* link;
    const char* escaped;
  } const cases[] = {
      {"plain name.htm", "plain name.htm"},
      {"a\"><script>.htm", "a&quot;&gt;&lt;script&gt;.htm"},
      {"Q&A.htm", "Q&amp;A.htm"},
      {"100%25 %E2%99%A5.htm", "100%25 %E2%99%A5.htm"},
      {"\x83\x5c\x95\x5c.htm", "\x83\x5c\x95\x5c.htm"},  // Shift-JIS with 0x5C trail bytes
      {"it's.htm", "it's.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(href_escape(c.link), c.escaped) << c.link;
}

TEST(format_row, escapes_the_name_in_both_links_but_not_the_first_line) {
  const std::string row = format_row("x\"y.htm", "", "<i>raw\"</i>");
  EXPECT_EQ(row.find("x\"y"), std::string::npos);
  EXPECT_NE(row.find("href=\"./htm/x&quot;y.htm\"><img"), std::string::npos);
  EXPECT_NE(row.find("href=\"./htm/x&quot;y.htm\"><i>raw\"</i></a>"), std::string::npos);
}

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
    // The line's own CR LF is no row's: morivane strips them from the page.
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
  std::string with_zero = good;  // in the first line, which morivane cuts at a zero byte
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

}  // namespace
