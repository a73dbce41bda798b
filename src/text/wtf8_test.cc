// WTF-8: every UTF-16 name, lone surrogates included, comes back to itself; valid UTF-8 is UTF-8.
#include "text/wtf8.h"

#include <gtest/gtest.h>

namespace {

TEST(wtf8, round_trips_every_kind_of_name) {
  struct {
    std::u16string utf16;
    std::string wtf8;
  } const cases[] = {
      {u"", ""},
      {u"a.htm", "a.htm"},
      {u"\u00e9", "\xc3\xa9"},
      {u"\u30b9\u30ec.htm", "\xe3\x82\xb9\xe3\x83\xac.htm"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},                                 // a surrogate pair
      {std::u16string(1, u'\xd800'), "\xed\xa0\x80"},                      // a lone high surrogate
      {std::u16string(1, u'\xdfff'), "\xed\xbf\xbf"},                      // a lone low surrogate
      {std::u16string{u'\xdc00', u'\xd800'}, "\xed\xb0\x80\xed\xa0\x80"},  // the pair reversed
      {std::u16string{u'a', u'\xd83d', u'.'}, "a\xed\xa0\xbd."},           // high, then no low
      {u"\uffff\u0800\u07ff\u0080\u007f", "\xef\xbf\xbf\xe0\xa0\x80\xdf\xbf\xc2\x80\x7f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wtf8_from_utf16(c.utf16), c.wtf8);
    EXPECT_EQ(utf16_from_wtf8(c.wtf8), c.utf16) << c.wtf8;
  }
}

TEST(wtf8, bytes_no_name_holds_become_replacement_characters) {
  EXPECT_EQ(utf16_from_wtf8("a\xff"
                            "b"),
            u"a\ufffdb");
  EXPECT_EQ(utf16_from_wtf8("\xe3\x82"), u"\ufffd");        // a character cut short
  EXPECT_EQ(utf16_from_wtf8("\xc0\xaf"), u"\ufffd\ufffd");  // overlong
}

}  // namespace
