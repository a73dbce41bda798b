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

}  // namespace
