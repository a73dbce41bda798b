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
      {"=1+1.htm", "'=1+1.htm"},
      {"+a.htm", "'+a.htm"},
      {"-b.htm", "'-b.htm"},
      {"@c.htm", "'@c.htm"},
      {"\tt.htm", "'\tt.htm"},
      {"\rr.htm", "\"'\rr.htm\""},
      {"=a,b.htm", "\"'=a,b.htm\""},
      {"a=b-c.htm", "a=b-c.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.name), c.field) << c.name;
}

TEST(format_flags, image_flag_first) {
  EXPECT_EQ(format_flags(make_result("", "", 1, 0)), ",1,0\n");
  EXPECT_EQ(format_flags(make_result("", "", 0, 1)), ",0,1\n");
}

}  // namespace
