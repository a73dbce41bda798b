// Text-mode writing: LF becomes CR LF, nothing else changes.
#include "common/text_output.h"

#include <gtest/gtest.h>

namespace {

TEST(to_crlf, translates_every_line_feed_and_nothing_else) {
  EXPECT_EQ(to_crlf(""), "");
  EXPECT_EQ(to_crlf("\n"), "\r\n");
  EXPECT_EQ(to_crlf("a\nb\n\n"), "a\r\nb\r\n\r\n");
  // The CR already there is kept and the LF still gains its own, so CR LF input comes out as CR CR
  // LF.
  EXPECT_EQ(to_crlf("already\r\n"), "already\r\r\n");
  // The explicit lengths keep the leading NUL in both strings.
  EXPECT_EQ(to_crlf(std::string_view("\0\x1a\x81\x0a", 4)), std::string("\0\x1a\x81\r\n", 5));
}

TEST(write_text, writes_the_translated_bytes) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(write_text(file, "one\ntwo"));
  std::rewind(file);
  char read[16] = {};
  // Seven characters with one LF make eight bytes.
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 8u);
  EXPECT_EQ(std::string(read, 8), "one\r\ntwo");
  std::fclose(file);
}

}  // namespace
