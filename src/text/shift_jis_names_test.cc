// The platform's Shift-JIS converter, and the encodings written of names and lines.
// Run on both builds (the Windows one under Wine), so the two converters are held to one table.
#include "text/shift_jis_names.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

// Which characters have a form of their own in code page 932. The ones without are those that
// map only one way, as a best fit, in glibc's table or in Windows' (WC_NO_BEST_FIT_CHARS).
TEST(shift_jis_form, takes_only_forms_that_convert_back) {
  struct {
    const char* utf8;
    std::optional<std::string> form;
  } const cases[] = {
      {"うちのねこ", "\x82\xA4\x82\xBF\x82\xCC\x82\xCB\x82\xB1"},
      {"ソ", "\x83\x5C"},
      {"ｱ", "\xB1"},
      {"～", "\x81\x60"},  // U+FF5E FULLWIDTH TILDE
      {"∥", "\x81\x61"},
      {"―", "\x81\x5C"},  // U+2015
      {"￢", "\x81\xCA"},
      {"＼", "\x81\x5F"},
      {"∵", "\x81\xE6"},
      {"∮", "\x87\x93"},
      {"ⅰ", "\xFA\x40"},
      {"纊", "\xFA\x5C"},
      {"№", "\x87\x82"},
      {"é", std::nullopt},
      {"♥", std::nullopt},
      {"한", std::nullopt},
      {"😀", std::nullopt},
      {"〜", std::nullopt},  // U+301C WAVE DASH: 0x8160 reads back as U+FF5E
      {"¥", std::nullopt},   // U+00A5: never the backslash
      {"‾", std::nullopt},   // U+203E: never the tilde
      {"−", std::nullopt},   // U+2212
      {"—", std::nullopt},   // U+2014
      {"¬", std::nullopt},
      {"∕", std::nullopt},   // U+2215 DIVISION SLASH
      {"﹨", std::nullopt},  // U+FE68
      {"うち♥", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string out = "kept";
    const bool converted = shift_jis_form(c.utf8, out);
    EXPECT_EQ(converted, c.form.has_value()) << c.utf8;
    EXPECT_EQ(out, "kept" + c.form.value_or("")) << c.utf8;
  }
}

// The catalogue's readers of pages convert board names on several threads at once: each gets its
// own text's form, whatever the others convert meanwhile. glibc's converter is not
// ThreadSanitizer's to watch, so the texts are long enough for conversions to overlap, which
// without a turn each mixes the threads' bytes or ends the run.
TEST(shift_jis_form, converts_on_several_threads_at_once) {
  struct text {
    std::string utf8;
    std::optional<std::string> form;
  };
  const auto repeated = [](std::string_view part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
  };
  const text texts[] = {
      {repeated("うちのねこ", 200), repeated("\x82\xA4\x82\xBF\x82\xCC\x82\xCB\x82\xB1", 200)},
      {repeated("ソｱ", 300), repeated("\x83\x5C\xB1", 300)},
      {repeated("うち", 200) + "♥", std::nullopt},
  };
  constexpr std::size_t k_threads = 4;
  std::vector<std::string> wrong[k_threads];
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t round = 0; round < 2000; ++round) {
        const text& c = texts[(t + round) % std::size(texts)];
        std::string out;
        const bool converted = shift_jis_form(c.utf8, out);
        if (converted != c.form.has_value() || out != c.form.value_or("")) {
          wrong[t].push_back(c.utf8.substr(0, 15));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& found : wrong) EXPECT_EQ(found, std::vector<std::string>{});
}

TEST(text_name_encodings, shift_jis_where_possible_percent_encoded_utf8_elsewhere) {
  struct {
    const char* name;
    std::string log;
    std::string link;
  } const cases[] = {
      {"foo.html", "foo.html", "foo.html"},
      {"週末の山歩き.html", "\x8F\x54\x96\x96\x82\xCC\x8E\x52\x95\xE0\x82\xAB.html",
       "\x8F\x54\x96\x96\x82\xCC\x8E\x52\x95\xE0\x82\xAB.html"},
      {"ソ 1.htm", "\x83\x5C 1.htm", "\x83\x5C 1.htm"},  // the trail byte 0x5C stays in the link
      {"a♥b.htm", "a%E2%99%A5b.htm", "a%E2%99%A5b.htm"},
      {"ねこ♥.htm", "\x82\xCB\x82\xB1%E2%99%A5.htm", "\x82\xCB\x82\xB1%E2%99%A5.htm"},
      {"😀é한.htm", "%F0%9F%98%80%C3%A9%ED%95%9C.htm", "%F0%9F%98%80%C3%A9%ED%95%9C.htm"},
      {"..¥evil.htm", "..%C2%A5evil.htm", "..%C2%A5evil.htm"},
      {"100% #1?.htm", "100% #1?.htm", "100%25 %231%3F.htm"},
      {"back\\slash.htm", "back\\slash.htm", "back%5Cslash.htm"},
      {"line\nbreak\x7F.htm", "line\nbreak\x7F.htm", "line%0Abreak%7F.htm"},
      {"Q&A \"x\".htm", "Q&A \"x\".htm", "Q&A \"x\".htm"},  // markup is the row's to escape
      {"lone\xED\xA0\x80.htm", "lone%ED%A0%80.htm", "lone%ED%A0%80.htm"},
  };
  for (const auto& c : cases) {
    const name_encodings encodings = text_name_encodings(c.name, shift_jis_form);
    EXPECT_EQ(encodings.log, c.log) << c.name;
    EXPECT_EQ(encodings.link, c.link) << c.name;
  }
}

TEST(byte_name_encodings, log_keeps_the_bytes_links_encode_every_high_byte) {
  const name_encodings encodings = byte_name_encodings("\x83\x5C\x81\x5B\x83X #1.htm");
  EXPECT_EQ(encodings.log, "\x83\x5C\x81\x5B\x83X #1.htm");
  EXPECT_EQ(encodings.link, "%83%5C%81[%83X %231.htm");
}

TEST(utf8_line_as_shift_jis, references_for_characters_without_a_form) {
  struct {
    std::string utf8;
    std::string line;
  } const cases[] = {
      {"first line", "first line"},
      {"こんにちは、<b>世界</b>",
       "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x41<b>\x90\xA2\x8A\x45</b>"},
      {"ねこ😀", "\x82\xCB\x82\xB1&#128512;"},
      {"é〜♥", "&#233;&#12316;&#9829;"},
      // Each maximal invalid subpart is one replacement character.
      {"\xE3\x81"
       "A",
       "&#65533;A"},
      {"\xFF\xFE", "&#65533;&#65533;"},
      {"x\xF0\x9F\x98", "x&#65533;"},  // a character cut short by the end of the line
      {"\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
      {"\xE0\x80\xAF", "&#65533;&#65533;&#65533;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_line_as_shift_jis(c.utf8, shift_jis_form), c.line) << c.utf8;
  }
}

}  // namespace
