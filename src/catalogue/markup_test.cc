// The searches that test sixteen places at once, against plain searches of the same text: every
// place, every letter case, every offset from a block's start.
#include "catalogue/markup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>

namespace {

std::size_t plain_find_folded(std::string_view text, std::string_view lower, std::size_t from) {
  for (std::size_t at = from; at + lower.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < lower.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(text[at + i])) == lower[i];
    }
    if (same) return at;
  }
  return std::string_view::npos;
}

TEST(find_folded, finds_what_a_plain_search_finds) {
  // Texts of the bytes the patterns hold, their other cases, the bytes that differ from a letter
  // by its case bit ('[' from '{', '@' from '`') and bytes above 0x7F, at every length up to a few
  // blocks.
  const std::string_view patterns[] = {"<blockquote", "blockquote",           "<link", "<a", "b",
                                       "-->",         "<!-- saved from url=("};
  const std::string alphabet = "<>bBlLoOcCkK[{@`-! \x80\xE2\xC2qQuUtTeEaAiInN=(";
  std::mt19937 random(7);
  for (std::string_view lower : patterns) {
    for (int round = 0; round < 400; ++round) {
      std::string text(random() % 70, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      // Now and then the pattern itself, in mixed case, somewhere.
      if (round % 2 == 0 && text.size() >= lower.size()) {
        const std::size_t at = random() % (text.size() - lower.size() + 1);
        for (std::size_t i = 0; i < lower.size(); ++i) {
          text[at + i] = random() % 2 != 0 ? static_cast<char>(std::toupper(lower[i])) : lower[i];
        }
      }
      for (std::size_t from = 0; from <= text.size() + 1; ++from) {
        ASSERT_EQ(find_folded(text, lower, from), plain_find_folded(text, lower, from))
            << lower << " in \"" << text << "\" from " << from;
      }
    }
  }
}

TEST(find_folded, finds_at_the_very_end_and_not_past_it) {
  const std::string text = std::string(40, 'x') + "<BlockQuote";
  EXPECT_EQ(find_folded(text, "<blockquote"), 40U);
  EXPECT_EQ(find_folded(text.substr(0, text.size() - 1), "<blockquote"), std::string_view::npos);
  EXPECT_EQ(find_folded("", "<a"), std::string_view::npos);
}

// A tag runs to its '>', one inside a quoted value ending nothing; a quote left open, or no '>',
// runs it to the text's end. Against the same rule a byte at a time, at every length and start.
TEST(whole_tag_at, ends_where_a_byte_by_byte_reading_ends) {
  const auto plain_tag_end = [](std::string_view text, std::size_t at) {
    char quote = '\0';
    std::size_t end = at;
    for (; end < text.size(); ++end) {
      if (quote != '\0') {
        if (text[end] == quote) quote = '\0';
      } else if (text[end] == '"' || text[end] == '\'') {
        quote = text[end];
      } else if (text[end] == '>') {
        break;
      }
    }
    return end;
  };
  const std::string alphabet = "<a =\"'>x ";
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 60, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (std::size_t at = 0; at < text.size(); ++at) {
      const std::string_view tag = whole_tag_at(text, at);
      ASSERT_EQ(tag.data() - text.data(), static_cast<std::ptrdiff_t>(at));
      ASSERT_EQ(at + tag.size(), plain_tag_end(text, at)) << "\"" << text << "\" at " << at;
    }
  }
  EXPECT_EQ(whole_tag_at("<img alt='a>b' src=x>rest", 0), "<img alt='a>b' src=x");
  EXPECT_EQ(whole_tag_at("<img alt=\"never closed>", 0), "<img alt=\"never closed>");
}

}  // namespace
