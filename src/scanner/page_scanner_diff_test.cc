// The fast scanner against a plain one kept here: the position-by-position walk, each position
// tested in full, as the scanner's rules read. Every implementation (the portable one, the SSE2
// one where it is built, and scan_page itself) must leave the very same bytes in the whole result,
// on a table of hard cases and on repeatable random pages built near every boundary: digit runs of
// 12 to 16, the line limit, words and terminators cut by the page's end, letters in every case,
// zero bytes, CR and LF runs, candidates at the edges of 8- and 16-byte blocks. On each, a page cut
// where the scan says it is final must give the whole page's result (scan_cuts.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/page_scanner.h"
#include "scanner/page_scanner_paths.h"
#include "scanner/scan_cuts.h"

namespace {

// --- The reference: no shortcut, no look at more than one position at a time.

bool reference_match(const char* at, const char* pattern, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i] == '\0') return false;
    char a = at[i];
    char b = pattern[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

std::size_t reference_digits(const char* at) {
  std::size_t n = 0;
  while (n < 15 && at[n] >= '0' && at[n] <= '9') ++n;
  return n;
}

void reference_scan(const char* data, std::size_t size, scan_result& result) {
  std::memset(&result, 0, sizeof result);
  std::size_t k = 0;
  bool anchored = false;
  for (; size > 2 && k < size - 2; ++k) {
    if (reference_digits(data + k) == 13 && data[k + 13] == '.') {
      std::memcpy(result.image_name, data + k, 13);
      result.image_found = 1;
      anchored = true;
      break;
    }
    if (reference_match(data + k, "BLOCKQUOTE", 10)) {
      anchored = true;
      break;
    }
  }
  if (!anchored) return;
  while (k < size && !reference_match(data + k, "BLOCKQUOTE", 10)) ++k;
  while (k < size) {
    if (data[k++] == '>') break;
  }
  for (std::size_t i = 0; k < size && i < 10239; ++k) {
    if (reference_match(data + k, "<BR>", 4) || reference_match(data + k, "</BLOCKQUOTE>", 13)) {
      result.first_line[i] = '\0';
      result.line_found = 1;
      return;
    }
    if (data[k] != '\r' && data[k] != '\n') result.first_line[i++] = data[k];
  }
}

// --- The comparison.

struct implementation {
  const char* name;
  void (*scan)(const char*, std::size_t, scan_result&);
};

const implementation k_implementations[] = {
    {"scan_page", scan_page},
    {"portable", scan_page_portable},
#if defined(MORIVANE_SCANNER_HAS_SSE2)
    {"sse2", scan_page_sse2},
#endif
};

std::string where(const scan_result& a, const scan_result& b) {
  for (std::size_t i = 0; i < sizeof a.image_name; ++i) {
    if (a.image_name[i] != b.image_name[i])
      return std::string("image_name[") + std::to_string(i) + "]";
  }
  for (std::size_t i = 0; i < sizeof a.first_line; ++i) {
    if (a.first_line[i] != b.first_line[i])
      return std::string("first_line[") + std::to_string(i) + "]";
  }
  if (a.image_found != b.image_found) return "image_found";
  if (a.line_found != b.line_found) return "line_found";
  return "";
}

// The page goes into a heap block of exactly its size and the zero, so that a read beyond the
// terminator is an overflow a sanitizer build reports.
testing::AssertionResult same_results(const std::string& page) {
  const auto data = std::make_unique<char[]>(page.size() + 1);
  std::memcpy(data.get(), page.data(), page.size());
  data[page.size()] = '\0';
  static scan_result expected;
  static scan_result actual;
  reference_scan(data.get(), page.size(), expected);
  for (const implementation& impl : k_implementations) {
    // Leftovers from the last page must not survive either.
    std::memset(&actual, 0x5a, sizeof actual);
    impl.scan(data.get(), page.size(), actual);
    const std::string differs = where(expected, actual);
    if (!differs.empty()) {
      return testing::AssertionFailure()
             << impl.name << " differs at " << differs << " on a page of " << page.size()
             << " bytes: " << testing::PrintToString(page.substr(0, 200));
    }
  }
  static std::mt19937_64 cut_rng(31);
  return settles_like_the_whole(page, cut_rng);
}

// --- Pages.

std::string digits(std::size_t n, char first = '1') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (first - '0' + i) % 10);
  return s;
}

std::string with_case(const std::string& word, unsigned mask) {
  std::string s = word;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((mask >> (i % 32) & 1) != 0 && s[i] >= 'a' && s[i] <= 'z')
      s[i] = static_cast<char>(s[i] - 32);
  }
  return s;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (const std::string_view part : parts) s += part;
  return s;
}

// The hard cases, each tried at every offset from 0 to 40 behind a filler, so that it meets every
// position in a 16-byte block and the end of the page at every distance.
std::vector<std::string> hard_cases() {
  std::vector<std::string> cases = {
      "",
      "<",
      "<b",
      "<b>",
      "blockquote",
      "blockquot",
      "BLOCKQUOTE>",
      "<blockquote>",
      "<blockquote>x",
      "<blockquote>x<",
      "<blockquote>x<b",
      "<blockquote>x<br",
      "<blockquote>x<br>",
      "<blockquote>x</blockquot",
      "<blockquote>x</blockquote",
      "<blockquote>x</blockquote>",
      "<blockquote>x<br />y\r\n\r\n<BR>",
      std::string("<blockquote>a\0b<br>", 18),
      std::string("block\0quote>x<br>", 17),
      std::string("<blockquote\0>x<br>", 18),
      std::string("<blockquote>x<b\0r><br>", 22),
      std::string("\0\0\0", 3),
      "\x83\x62lockquote>x<br>",
      "\xc2lockquote>x<br>",
      "blockquot\xc5>x<br>",
      "\r\n\r\n\r\n<blockquote>\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nx\r\n<br>",
      joined({"blockquote>", std::string(100, '\n'), "y", std::string(100, '\r')}),
      joined({"<blockquote>", std::string(33, '\r'), "\n\r\n", std::string(17, '\n'), "y\r<BR>"}),
      "<blockquote>\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n<br>",
      "bbbbbbbbbeeeeeeeeeblockquote>z<br>",
      "blockquotblockquote>z<br>",
      "bblockquote>z</BLOCKQUOTE>",
      digits(13) + ".",
      digits(13) + ".jpg",
      digits(13),
      digits(12) + ".",
      digits(12) + "." + digits(12) + ".<blockquote>x<br>",
      joined({"1.2.3.4.5.6.7.8.9.", digits(13), "."}),
      digits(13) + "blockquote>" + digits(13) + ".",
      joined({"blockquote>", digits(13), ".x<br>"}),
      digits(13) + "." + digits(13, '5') + ".blockquote>x<br>",
      joined({"x", digits(13), ".blockquote>first<br>"}),
      digits(40) + ".blockquote>first<br>",
      digits(29) + "." + std::string(30, 'b') + "blockquote>f<br>",
  };
  for (std::size_t n = 12; n <= 16; ++n) {
    cases.push_back(digits(n) + ".");
    cases.push_back(digits(n) + ".<blockquote>x<br>");
    cases.push_back(digits(n) + "x.<blockquote>x<br>");
    cases.push_back(joined({"<blockquote>", digits(n), ".<br>"}));
  }
  return cases;
}

TEST(scan_page_against_reference, hard_cases_at_every_offset) {
  const std::string filler = "xy b.B=e<>\r\n0123456789. abcdefghijklmnopqrstuvwxyz";
  for (const std::string& c : hard_cases()) {
    for (std::size_t offset = 0; offset <= 40; ++offset) {
      const std::string before = filler.substr(0, offset % filler.size());
      ASSERT_TRUE(same_results(before + c));
      ASSERT_TRUE(same_results(std::string(offset, ' ') + c));
      ASSERT_TRUE(same_results(std::string(offset, '7') + c));  // a digit run in front
    }
  }
}

TEST(scan_page_against_reference, word_and_terminators_in_every_case) {
  for (unsigned mask = 0; mask < 1024; ++mask) {
    const std::string word = with_case("blockquote", mask);
    const std::string end = with_case("</blockquote>", mask * 7 + 3);
    const std::string br = with_case("<br>", mask);
    ASSERT_TRUE(same_results(joined({"ab", word, ">line", br, "rest"})));
    ASSERT_TRUE(same_results(joined({digits(13), ".", word, " x>line", end})));
    ASSERT_TRUE(same_results(std::string(mask % 23, 'b') + word + ">" + end.substr(0, mask % 14)));
  }
}

// Each letter of the word and of the closing tag swapped for a byte that is one bit or one step
// away from it: other case, the high bit, the neighbour letters, bytes that fold onto nothing.
TEST(scan_page_against_reference, near_misses_of_every_letter) {
  const std::string word = "BLOCKQUOTE";
  const std::string close = "</BLOCKQUOTE>";
  for (std::size_t i = 0; i < close.size(); ++i) {
    const auto c = static_cast<unsigned char>(close[i]);
    for (const unsigned swap : {c ^ 0x20u, c ^ 0x80u, c ^ 0xa0u, c ^ 0x40u, c + 1u, c - 1u, 0u}) {
      std::string near_close = close;
      near_close[i] = static_cast<char>(swap);
      ASSERT_TRUE(same_results("<blockquote>line" + near_close + "more<br>"));
      ASSERT_TRUE(same_results("<blockquote>line" + near_close));
      if (i < word.size()) {
        std::string near_word = word;
        near_word[i] = static_cast<char>(swap);
        for (std::size_t offset = 0; offset < 17; ++offset) {
          ASSERT_TRUE(same_results(std::string(offset, '.') + near_word + ">x" + digits(13) +
                                   ".y<blockquote>z<br>"));
          ASSERT_TRUE(same_results(std::string(offset, 'a') + near_word + ">x<br>"));
        }
      }
    }
  }
}

// The copy limit with every mixture of terminator and CR/LF around it.
TEST(scan_page_against_reference, lines_around_the_limit) {
  for (std::size_t length = k_first_line_limit - 20; length <= k_first_line_limit + 20; ++length) {
    for (const char* tail : {"", "<br>", "<BR>x", "</blockquote>", "<b", "\r\n<br>", "<x<br>", "\r",
                             "\n\n\n</BLOCKQUOTE>"}) {
      std::string line(length, 'x');
      ASSERT_TRUE(same_results("<blockquote>" + line + tail));
      // CR and LF do not count towards the limit, a '<' that ends nothing does.
      for (std::size_t i = 0; i < line.size(); i += 97) line[i] = i % 3 == 0 ? '\r' : '<';
      ASSERT_TRUE(same_results("<blockquote>" + line + tail));
      for (std::size_t i = 0; i < line.size(); i += 41) line[i] = '\0';
      ASSERT_TRUE(same_results("<blockquote>" + line + tail));
    }
  }
}

// Random pages made of the pieces that matter, cut at random lengths.
std::string random_page(std::mt19937_64& rng, std::size_t target) {
  const auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  static const char* const k_pieces[] = {"blockquote",  "BLOCKQUOTE", "BlockQuote", "blockquot",
                                         "<br>",        "<BR>",       "<bR",        "</blockquote>",
                                         "</BLOCKQUOT", ">",          "<",          "\r\n",
                                         "\n",          "\r",         "b",          "B",
                                         "e",           "E",          ".",          " ",
                                         "lockquot",    "\x83\x62",   "\x81\x42",   "x"};
  std::string page;
  while (page.size() < target) {
    const std::size_t kind = below(10);
    if (kind < 5) {
      page += k_pieces[below(std::size(k_pieces))];
    } else if (kind < 7) {
      page += digits(11 + below(7), static_cast<char>('0' + below(10)));
      if (below(3) != 0) page += '.';
    } else if (kind < 8) {
      page += static_cast<char>(below(256));
    } else if (kind < 9) {
      page += std::string(below(40), static_cast<char>("xb\r\n0 "[below(6)]));
    } else {
      page += with_case("blockquote", static_cast<unsigned>(rng())).substr(0, 1 + below(10));
    }
  }
  page.resize(target);
  return page;
}

TEST(scan_page_against_reference, random_pages_of_every_short_length) {
  std::mt19937_64 rng(20240610);
  for (std::size_t length = 0; length <= 64; ++length) {
    for (int round = 0; round < 300; ++round) ASSERT_TRUE(same_results(random_page(rng, length)));
  }
}

TEST(scan_page_against_reference, random_pages_of_larger_lengths) {
  std::mt19937_64 rng(77);
  for (int round = 0; round < 3000; ++round) {
    ASSERT_TRUE(same_results(random_page(rng, 65 + rng() % 3000)));
  }
}

// A tag early and a long line behind it, so that the copy reaches the limit at random places.
TEST(scan_page_against_reference, random_long_lines) {
  std::mt19937_64 rng(5);
  for (int round = 0; round < 200; ++round) {
    std::string page = random_page(rng, rng() % 40) + "<blockquote>";
    std::string line(k_first_line_limit - 30 + rng() % 60, 'y');
    for (int n = 0; n < 12; ++n) line[rng() % line.size()] = "\r\n\0<"[rng() % 4];
    page += line + random_page(rng, rng() % 40);
    ASSERT_TRUE(same_results(page));
  }
}

}  // namespace
