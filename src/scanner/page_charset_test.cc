// Telling a UTF-8 page from a Shift-JIS one.
#include "scanner/page_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(page_is_utf8, byte_order_mark_or_first_declaration_before_blockquote) {
  struct {
    std::string page;
    bool utf8;
  } const cases[] = {
      {"\xEF\xBB\xBF<blockquote>x", true},
      {"<meta charset=\"UTF-8\"><blockquote>x", true},
      {"<META CHARSET=utf-8><BLOCKQUOTE>x", true},
      {"<meta charset='utf8'>", true},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", true},
      {"<meta content=\"text/html; Charset = UTF-8 \">", true},
      {"<meta charset=Shift_JIS><blockquote>x", false},
      {"<meta content=\"text/html; charset=Shift_JIS\"><meta charset=utf-8>", false},  // first
      {"<blockquote>x</blockquote><meta charset=utf-8>", false},                       // too late
      {"<meta charset=utf-80>", false},
      {"<meta charset=utf-8-sig>", false},
      {"no declaration at all", false},
      {"the charset is utf-8 <meta charset=utf-8>", true},  // the first "charset=" counts
      {"charset=", false},
      {"\xEF\xBB", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_is_utf8(c.page.c_str(), c.page.size()), c.utf8) << c.page;
  }
}

// A charset beside the page (an archive part's Content-Type) wins over the page's own declaration;
// the byte order mark over both; without one the page decides.
TEST(page_is_utf8_declared, byte_order_mark_then_charset_given_then_page) {
  struct {
    std::string page;
    std::string declared;
    bool utf8;
  } const cases[] = {
      {"<blockquote>x", "utf-8", true},
      {"<blockquote>x", "UTF-8", true},
      {"<blockquote>x", "Utf8", true},
      {"<meta charset=utf-8><blockquote>x", "shift_jis", false},
      {"<meta charset=Shift_JIS><blockquote>x", "utf-8", true},
      {"\xEF\xBB\xBF<blockquote>x", "shift_jis", true},
      {"<meta charset=utf-8><blockquote>x", "", true},
      {"<blockquote>x", "", false},
      {"<blockquote>x", "utf-80", false},
      {"<blockquote>x", "utf-", false},
      {"<blockquote>x", "x-utf-8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_is_utf8_declared(c.page.c_str(), c.page.size(), c.declared), c.utf8)
        << c.page << " " << c.declared;
  }
}

}  // namespace
