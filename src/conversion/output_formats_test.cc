// The log record's fields, byte for byte.
#include "conversion/output_formats.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

scan_result make_result(const char* image, const char* line, int image_found, int line_found) {
  scan_result result{};
  // snprintf cuts a text too long for the field and still ends it with a NUL.
  std::snprintf(result.image_name, sizeof result.image_name, "%s", image);
  std::snprintf(result.first_line, sizeof result.first_line, "%s", line);
  result.image_found = image_found;
  result.line_found = line_found;
  return result;
}

// The single quote goes in before the quoting is decided, so it lands inside the double quotes:
// =a,b.htm becomes "'=a,b.htm". Only the first character counts as a formula's start, which leaves
// a=b-c.htm alone.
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
  // The two flags differ in both checks, so swapping them would show. The texts stay empty because
  // format_flags reads only the flags.
  EXPECT_EQ(format_flags(make_result("", "", 1, 0)), ",1,0\n");
  EXPECT_EQ(format_flags(make_result("", "", 0, 1)), ",0,1\n");
}

}  // namespace
