// A page's text in UTF-8: Shift-JIS decoded as browsers decode it, UTF-8 kept with its invalid
// parts replaced.
#include "text/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Runs the three appending functions over tables of cases and compares the bytes they write with
// the expected UTF-8. Each case starts with an empty string, so the result is that call's output
// alone. A failure prints the case's label or code point, since the bytes themselves may not be
// readable.
TEST(page_text, shift_jis_reads_as_a_browser_reads_it) {
  struct {
    const char* what;
    // The views end at a literal's first NUL, so no case can hold a zero byte.
    std::string_view bytes;
    std::string_view utf8;
  } const cases[] = {
      {"ASCII and 0x80", "ab<\\>\x80", "ab<\\>\xC2\x80"},
      {"hiragana, katakana with a 0x5C trail byte, kanji", "\x82\xA0\x83\x5C\x8A\xBF",
       "\xE3\x81\x82\xE3\x82\xBD\xE6\xBC\xA2"},
      {"half-width katakana", "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},
      {"the wave dash and the full-width tilde as Windows writes them", "\x81\x60\x81\x5F",
       "\xEF\xBD\x9E\xEF\xBC\xBC"},
      {"a user-defined character", "\xF0\x40", "\xEE\x80\x80"},
      {"a lead byte at the end", "a\x82", "a\xEF\xBF\xBD"},
      {"a lead byte before an ASCII quote: the quote stands", "\x82\"x", "\xEF\xBF\xBD\"x"},
      {"a pair that is no character, its trail beyond ASCII",
       "\x85\x9F"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"bytes that are no lead", "\xA0\xFD\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    // 0xB1 gives 0xFF61 + 0x10 = U+FF71; after 0x82 a quote (0x22) is read again, while 0x9F after
    // 0x85 is consumed with it.
    append_shift_jis_as_utf8(c.bytes, out);
    EXPECT_EQ(out, c.utf8) << c.what;
  }
}

// 0xC0 begins no valid character, so 0xAF is not joined to it and each is replaced separately.
TEST(page_text, utf8_keeps_its_characters_and_replaces_invalid_parts) {
  struct {
    const char* what;
    std::string_view bytes;
    std::string_view utf8;
  } const cases[] = {
      {"valid text", "a\xE3\x81\x82\xF0\x9F\x98\x80", "a\xE3\x81\x82\xF0\x9F\x98\x80"},
      {"a cut character", "\xE3\x81", "\xEF\xBF\xBD"},
      {"a lone continuation byte and an overlong slash", "\x80\xC0\xAF",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_valid_utf8(c.bytes, out);
    EXPECT_EQ(out, c.utf8) << c.what;
  }
}

TEST(page_text, code_points_in_utf8) {
  struct {
    char32_t code_point;
    std::string_view utf8;
  } const cases[] = {{U'a', "a"},
                     {0xE9, "\xC3\xA9"},
                     {0x3042, "\xE3\x81\x82"},
                     {0x1F600, "\xF0\x9F\x98\x80"},
                     {0xD800, "\xEF\xBF\xBD"},
                     {0x110000, "\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    std::string out;
    append_code_point(c.code_point, out);
    // The cast prints the code point as a number.
    EXPECT_EQ(out, c.utf8) << static_cast<unsigned>(c.code_point);
  }
}

}  // namespace
