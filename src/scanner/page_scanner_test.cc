// The page scanner against a table of pages, each with the image name, first line and flags it
// must yield.
#include "scanner/page_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "scanner/page_scanner_paths.h"
#include "scanner/scan_cuts.h"

namespace {

struct scan_case {
  const char* what;
  std::string page;
  std::string image_name;
  std::string first_line;
  int image_found;
  int line_found;
};

std::string digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (i + 1) % 10);
  return s;
}

const std::string k13 = "1234567890123";

// A literal's bytes, zero bytes inside it included.
template <std::size_t n>
std::string bytes(const char (&literal)[n]) {
  return std::string(literal, n - 1);
}

const scan_case k_cases[] = {
    {"typical page",
     "<a href=\"src/" + k13 + ".jpg\"><img></a><blockquote>first<br>second</blockquote>", k13,
     "first", 1, 1},
    {"mixed-case tags", "<BLOCKquote class=x>one<Br>two", "", "one", 0, 1},
    {"closing tag ends the line", "<blockquote>only</BlockQuote>", "", "only", 0, 1},
    {"self-closing br is copied through", "<blockquote>a<br />b<BR>c", "", "a<br />b", 0, 1},
    {"image after the tag is not taken", "<blockquote>x<br>" + k13 + ".jpg", "", "x", 0, 1},
    {"12 digits and a dot", "123456789012.jpg<blockquote>x<br>", "", "x", 0, 1},
    {"13 digits without a dot", k13 + "_jpg<blockquote>x<br>", "", "x", 0, 1},
    {"14-digit run gives its last 13", "9" + k13 + ".jpg", k13, "", 1, 0},
    {"15-digit run gives its last 13", "98" + k13 + ".jpg", k13, "", 1, 0},
    {"16-digit run gives its last 13", "987" + k13 + ".jpg", k13, "", 1, 0},
    {"first image name wins", k13 + ".jpg 9999999999999.png", k13, "", 1, 0},
    {"word inside a style sheet counts", "<style>blockquote{}</style><p>a<br>", "", "<p>a", 0, 1},
    {"word in a closing tag counts", "</blockquote>after<br>", "", "after", 0, 1},
    {"no tag at all", k13 + ".jpg<p>text<br>", k13, "", 1, 0},
    {"no terminator copies to the end", "<blockquote>a\r\nb\nc", "", "abc", 0, 0},
    {"no closing bracket after the word", "x blockquote", "", "", 0, 0},
    {"CR and LF are dropped", "<blockquote>\r\nab\r\ncd\n<br>", "", "abcd", 0, 1},
    {"empty page", "", "", "", 0, 0},
    {"one byte", "<", "", "", 0, 0},
    {"two bytes", "<b", "", "", 0, 0},
    {"three bytes", "<b>", "", "", 0, 0},
    {"image name right at the end", k13 + ".", k13, "", 1, 0},
    {"zero byte ends a tag match", bytes("<blockquote>a<b\0r>c<br>"), "", bytes("a<b\0r>c"), 0, 1},
    {"zero byte inside the word", bytes("block\0quote>x<br>"), "", "", 0, 0},
    // 0x83 0x62 is the Shift-JIS katakana "ッ": its trail byte is "b" to the scanner.
    {"trail byte completes the word", "\x83\x62lockquote>x<br>", "", "x", 0, 1},
    {"Shift-JIS text is copied as bytes", "<blockquote>\x82\xa0\x83\x5c<br>", "",
     "\x82\xa0\x83\x5c", 0, 1},
};

class scan_page_table : public testing::TestWithParam<scan_case> {};

TEST_P(scan_page_table, yields_expected_results) {
  const scan_case& c = GetParam();
  scan_result result;
  scan_page(c.page.c_str(), c.page.size(), result);
  EXPECT_EQ(std::string(result.image_name), c.image_name);
  EXPECT_EQ(std::string(result.first_line, c.first_line.size()), c.first_line);
  EXPECT_EQ(result.first_line[c.first_line.size()], '\0');
  EXPECT_EQ(result.image_found, c.image_found);
  EXPECT_EQ(result.line_found, c.line_found);
  std::mt19937_64 rng(1);
  EXPECT_TRUE(settles_like_the_whole(c.page, rng));
}

INSTANTIATE_TEST_SUITE_P(pages, scan_page_table, testing::ValuesIn(k_cases),
                         [](const testing::TestParamInfo<scan_case>& info) {
                           return case_name(info.param.what);
                         });

// The copy limit is tested before the terminator: a line of exactly the limit is cut there even
// with <br> right behind it, and a line one byte shorter still reaches its terminator.
TEST(scan_page_limit, limit_is_tested_before_the_terminator) {
  struct {
    std::size_t length;
    const char* between;
    int line_found;
    std::size_t copied;
  } const cases[] = {
      {k_first_line_limit, "", 0, k_first_line_limit},
      {k_first_line_limit + 500, "", 0, k_first_line_limit},
      {k_first_line_limit - 1, "", 1, k_first_line_limit - 1},
      {k_first_line_limit - 1, "\r\n", 1, k_first_line_limit - 1},
  };
  for (const auto& c : cases) {
    const std::string line(c.length, 'x');
    const std::string page = "<blockquote>" + line + c.between + "<br>tail";
    scan_result result;
    scan_page(page.c_str(), page.size(), result);
    EXPECT_EQ(result.line_found, c.line_found) << c.length;
    EXPECT_EQ(std::string(result.first_line), std::string(c.copied, 'x')) << c.length;
  }
}

// The reader stops at the end of a piece once the scan is final, so a line near the limit whose
// terminator straddles a piece end must not be final on the part of the terminator read: the line
// takes the whole page's result at every piece end, on every implementation. Every piece end is a
// multiple of the first piece, so each lands on the scanner's 8- and 16-byte blocks alike; the
// larger ones differ only in the page's size.
class terminator_across_piece_end : public testing::TestWithParam<std::size_t> {};

TEST_P(terminator_across_piece_end, settles_like_the_whole_page) {
  const std::size_t piece_end = GetParam();
  // The charset declared at the top, as saved pages have it, and the length of the page in the
  // tag's attribute: each scan then walks to the line in one search for the tag's '>', and the
  // charset test of each cut ends at once, which keeps these large pages quick under sanitizers
  // and Wine. (The "B" in the attribute ends the search for a capital B right behind the word.)
  const std::string head =
      "<meta charset=\"Shift_JIS\"><a href=\"" + k13 + ".jpg\"><blockquote title=\"By ";
  const std::string tag_end = "\">";
  std::string page;  // one buffer for every case: these pages are large
  for (const std::string_view terminator : {"<bR>", "</BlockQuote>"}) {
    for (std::size_t length = k_first_line_limit - 13; length <= k_first_line_limit + 1; ++length) {
      // `before` bytes of the terminator in the piece, from none to all of them.
      for (std::size_t before = 0; before <= terminator.size(); ++before) {
        const std::size_t at = piece_end - before;  // where the terminator starts
        page.assign(head);
        page.append(at - length - tag_end.size() - head.size(), 'x');
        page += tag_end;
        page.append(length, 'a');
        page += terminator;
        page.append(64, 'y');
        const std::vector<std::size_t> ends = read_piece_ends(page.size());
        ASSERT_NE(std::find(ends.begin(), ends.end(), piece_end), ends.end());
        EXPECT_TRUE(settles_like_the_whole_at(page, ends))
            << terminator << " after a line of " << length << " bytes, " << before
            << " of its bytes before the piece end " << piece_end;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(pieces, terminator_across_piece_end,
                         testing::ValuesIn(read_piece_ends((std::size_t{1} << 20) + 1)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "at_" + std::to_string(info.param);
                         });

// A page's results never carry over to the next scan.
TEST(scan_page_state, results_are_cleared_first) {
  scan_result result;
  const std::string full = "<img " + k13 + ".jpg><blockquote>" + digits(40) + "<br>";
  scan_page(full.c_str(), full.size(), result);
  ASSERT_EQ(result.image_found, 1);
  scan_page("", 0, result);
  EXPECT_EQ(result.image_found, 0);
  EXPECT_EQ(result.line_found, 0);
  EXPECT_EQ(result.image_name[0], '\0');
  EXPECT_EQ(result.first_line[0], '\0');
}

// Two block boundaries of the wide paths, with the page at the start of its own block: the "." of
// an image name in the first lane of a block whose digits stand in the block before, and a false
// "b...e" pair that holds a ">" in the block of the real word after an image name.
TEST(scan_page_blocks, anchors_across_and_within_blocks) {
  struct {
    std::string page;
    const char* image;
    const char* line;
  } const cases[] = {
      {"abc1718000000001.jpg<blockquote>x<br>", "1718000000001", "x"},
      {"1718000000001.jpg\"b>2345678eblockquote>line<br>", "1718000000001", "line"},
  };
  using scan_function = void (*)(const char*, std::size_t, scan_result&);
  std::vector<scan_function> paths = {scan_page, scan_page_portable};
#if defined(MORIVANE_SCANNER_HAS_SSE2)
  paths.push_back(scan_page_sse2);
#endif
  static scan_result result;
  for (const auto& c : cases) {
    for (const scan_function scan : paths) {
      // A block of its own, 16-byte aligned, so the lanes fall as described.
      alignas(16) char page[64] = {};
      c.page.copy(page, c.page.size());
      scan(page, c.page.size(), result);
      EXPECT_STREQ(result.image_name, c.image) << c.page;
      EXPECT_STREQ(result.first_line, c.line) << c.page;
      EXPECT_EQ(result.line_found, 1) << c.page;
    }
  }
}

TEST(byte_matchers, compare_and_count) {
  EXPECT_TRUE(match_ci("BlockQuote", "BLOCKQUOTE", 10));
  EXPECT_FALSE(match_ci("BLOCKQUOT", "BLOCKQUOTE", 10));  // zero before n bytes
  EXPECT_FALSE(match_ci("\xe2r>", "<BR>", 4));            // bytes above 0x7F are not folded
  EXPECT_TRUE(match_ci("<bR>", "<BR>", 4));
  EXPECT_EQ(count_digits("0123456789012345678", 15), 15u);
  EXPECT_EQ(count_digits("12a4", 15), 2u);
  EXPECT_EQ(count_digits("", 15), 0u);
}

}  // namespace
