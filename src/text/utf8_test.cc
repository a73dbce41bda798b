// Reading UTF-8 and WTF-8: the step at a place, whole texts of either form, and the code point of
// a character. One table of texts answers for both forms, so the one place they differ, the lone
// surrogate, shows beside what they share.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(utf8_step, counts_characters_and_maximal_invalid_subparts) {
  struct {
    std::string bytes;
    int step;
  } const cases[] = {
      {"a", 1},
      {"\xC3\xA9", 2},          // é
      {"\xE3\x81\x82", 3},      // あ
      {"\xF0\x9F\x98\x80", 4},  // an emoji
      {"\xE3\x81"
       "A",
       -2},              // cut short by ASCII: one subpart of two bytes
      {"\xE3\x81", -2},  // cut short by the end
      {"\xF0\x9F\x98", -3},
      {"\xFF", -1},
      {"\x80", -1},              // a lone trail byte
      {"\xC0\xAF", -1},          // overlong: C0 never starts a character
      {"\xE0\x80\x80", -1},      // overlong three-byte form
      {"\xED\xA0\x80", -1},      // a surrogate
      {"\xF4\x90\x80\x80", -1},  // above U+10FFFF
      {"\xF5\x80", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_step(c.bytes, 0), c.step) << c.bytes;
  EXPECT_TRUE(is_utf8("plain \xE3\x81\x82 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_utf8("\x83\x5C\x81\x5B"));  // Shift-JIS bytes
}

TEST(is_wtf8, takes_utf8_and_lone_surrogates_as_text) {
  EXPECT_TRUE(is_wtf8(""));
  EXPECT_TRUE(is_wtf8("a.htm"));
  EXPECT_TRUE(is_wtf8("\xe3\x81\x82\xf0\x9f\x98\x80"));
  EXPECT_TRUE(is_wtf8("a\xed\xa0\x80"));  // a lone high surrogate
  EXPECT_TRUE(is_wtf8("\xed\xbf\xbf"));   // a lone low surrogate
  EXPECT_FALSE(is_wtf8("\x83\x80"));      // Shift-JIS
  EXPECT_FALSE(is_wtf8("\xe3\x81"));      // a character cut short
  EXPECT_FALSE(is_wtf8("\xed\xc0\x80"));  // no surrogate: ED C0 is no sequence at all
  EXPECT_FALSE(is_wtf8("\xc0\xaf"));      // overlong
}

TEST(utf8, whole_texts_of_utf8_and_of_wtf8) {
  struct {
    std::string bytes;
    bool utf8;
    bool wtf8;
  } const cases[] = {
      {"", true, true},
      {"a.htm", true, true},
      {"\xC3\xA9\xE3\x81\x82", true, true},      // two and three bytes
      {"\xF0\x9F\x98\x80", true, true},          // four bytes
      {"\xF4\x8F\xBF\xBF", true, true},          // U+10FFFF, the last code point
      {"\xED\x9F\xBF\xEE\x80\x80", true, true},  // U+D7FF and U+E000, either side of the surrogates
      {"\xED\xA0\x80", false, true},             // a lone high surrogate
      {"a\xED\xBF\xBF", false, true},            // a lone low surrogate
      {"\xED\xA0\xBDx\xED\xB8\x80", false, true},  // two lone surrogates apart
      {"\xC0\xAF", false, false},                  // overlong two-byte form
      {"\xE0\x9F\xBF", false, false},              // overlong three-byte form of U+07FF
      {"\xF0\x8F\xBF\xBF", false, false},          // overlong four-byte form of U+FFFF
      {"\xF4\x90\x80\x80", false, false},          // above U+10FFFF
      {"\xE3\x81", false, false},                  // three bytes cut short by the end
      {"\xF0\x9F\x98"
       "a",
       false, false},                      // four bytes cut short by ASCII
      {"\xED\xA0", false, false},          // a surrogate cut short
      {"\xED\xC0\x80", false, false},      // ED C0 is no sequence at all
      {"a\x80", false, false},             // a lone trail byte
      {"\x83\x5C\x81\x5B", false, false},  // Shift-JIS
      {"\xF5\x80\x80\x80", false, false},  // a lead no character has
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_utf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
    EXPECT_EQ(is_wtf8(c.bytes), c.wtf8) << testing::PrintToString(c.bytes);
  }
}

TEST(utf8, steps_count_from_where_they_are_taken) {
  struct {
    std::string bytes;
    std::size_t at;
    int utf8;
    int wtf8;
  } const cases[] = {
      {"ab\xE3\x81\x82", 2, 3, 3},
      {"ab\xED\xA0\x80", 2, -1, 3},         // a surrogate: only WTF-8 takes it
      {"ab\xED\xA0", 2, -1, -1},            // a surrogate cut short
      {"ab\xED\x9F\xBF", 2, 3, 3},          // U+D7FF
      {"\xE3\x81\x82\xE3\x81", 3, -2, -2},  // cut short after a whole character
      {"\xF0\x9F\x98\x80", 1, -1, -1},      // inside a character: a trail byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_step(c.bytes, c.at), c.utf8)
        << testing::PrintToString(c.bytes) << " at " << c.at;
    EXPECT_EQ(wtf8_step(c.bytes, c.at), c.wtf8)
        << testing::PrintToString(c.bytes) << " at " << c.at;
  }
}

TEST(utf8, code_points_of_each_length_and_of_lone_surrogates) {
  struct {
    std::string character;
    char32_t code_point;
  } const cases[] = {
      {"A", U'A'},
      {"\x7F", 0x7f},
      {"\xC2\x80", 0x80},
      {"\xC3\xA9", 0xe9},
      {"\xDF\xBF", 0x7ff},
      {"\xE0\xA0\x80", 0x800},
      {"\xE3\x81\x82", 0x3042},
      {"\xEF\xBF\xBF", 0xffff},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF0\x9F\x98\x80", 0x1f600},
      {"\xF4\x8F\xBF\xBF", 0x10ffff},
      {"\xED\xA0\x80", 0xd800},
      {"\xED\xBF\xBF", 0xdfff},
  };
  for (const auto& c : cases) {
    // Each is one whole character, as the steps measure it.
    ASSERT_EQ(wtf8_step(c.character, 0), static_cast<int>(c.character.size()));
    EXPECT_EQ(utf8_code_point(c.character), c.code_point) << testing::PrintToString(c.character);
  }
}

}  // namespace
