// The row file's line and the log record's fields, byte for byte.
#include "conversion/output_formats.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

scan_result make_result(const char* image, const char* line, int image_found, int line_found) {
  scan_result result{};
  std::snprintf(result.image_name, sizeof result.image_name, "%s", image);
  std::snprintf(result.first_line, sizeof result.first_line, "%s", line);
  result.image_found = image_found;
  result.line_found = line_found;
  return result;
}

TEST(format_row, fills_the_template) {
  const scan_result result = make_result("1234567890123", "first <b>line</b>", 1, 1);
  EXPECT_EQ(format_row("foo.htm", result),
            "<tr valign=\"middle\"><td align=\"center\" height=\"64\"><a href=\"./htm/foo.htm\">"
            "<img src=\"./cat/1234567890123c.jpg\" border=0></a></td><td>\x81\x40"
            "<a href=\"./htm/foo.htm\">first <b>line</b></a></td></tr>\n");
}

TEST(format_row, empty_results_give_a_bare_thumbnail_path) {
  const std::string row = format_row(".htm", make_result("", "", 0, 0));
  EXPECT_NE(row.find("<img src=\"./cat/c.jpg\""), std::string::npos);
  EXPECT_NE(row.find("<a href=\"./htm/.htm\"></a>"), std::string::npos);
}

TEST(href_escape, escapes_markup_url_delimiters_and_control_bytes_only) {
  struct {
    const char* name;
    const char* escaped;
  } const cases[] = {
      {"plain name.htm", "plain name.htm"},
      {"a\"><script>.htm", "a&quot;&gt;&lt;script&gt;.htm"},
      {"Q&A.htm", "Q&amp;A.htm"},
      {"100%.htm", "100%25.htm"},
      {"#1?.htm", "%231%3F.htm"},
      {"\x83\x5c\x95\x5c.htm", "\x83\x5c\x95\x5c.htm"},  // Shift-JIS with 0x5C trail bytes
      {"it's.htm", "it's.htm"},
      {"line\nbreak\r.htm", "line%0Abreak%0D.htm"},
      {"\x01tab\there\x1f\x7f.htm", "%01tab%09here%1F%7F.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(href_escape(c.name), c.escaped) << c.name;
  EXPECT_EQ(href_escape(std::string("nul\0.htm", 8)), "nul%00.htm");
}

TEST(format_row, escapes_the_name_in_both_links_but_not_the_first_line) {
  const std::string row = format_row("x\"y.htm", make_result("", "<i>raw\"</i>", 0, 1));
  EXPECT_EQ(row.find("x\"y"), std::string::npos);
  EXPECT_NE(row.find("href=\"./htm/x&quot;y.htm\"><img"), std::string::npos);
  EXPECT_NE(row.find("href=\"./htm/x&quot;y.htm\"><i>raw\"</i></a>"), std::string::npos);
}

TEST(csv_field, quotes_only_names_that_need_it) {
  struct {
    const char* name;
    const char* field;
  } const cases[] = {
      {"foo.htm", "foo.htm"},
      {"a,b.htm", "\"a,b.htm\""},
      {"say \"hi\".htm", "\"say \"\"hi\"\".htm\""},
      {"line\nbreak.htm", "\"line\nbreak.htm\""},
      {"cr\r.htm", "\"cr\r.htm\""},
      {"it's; fine.htm", "it's; fine.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.name), c.field) << c.name;
}

TEST(format_flags, image_flag_first) {
  EXPECT_EQ(format_flags(make_result("", "", 1, 0)), ",1,0\n");
  EXPECT_EQ(format_flags(make_result("", "", 0, 1)), ",0,1\n");
}

}  // namespace
