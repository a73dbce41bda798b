// Repeatable page generator shared by the corpus generator and the scanner benchmark: saved thread
// pages (an image name near the top, the opening comment in a blockquote, then replies) and
// anchor-free pages (no 13-digit image name, no BLOCKQUOTE), both in Shift-JIS. The same key gives
// the same bytes on every machine: the generator is splitmix64 reduced with %, never a standard
// distribution, whose results differ between standard libraries.
#ifndef MORIVANE_BENCH_PAGE_MAKER_H_
#define MORIVANE_BENCH_PAGE_MAKER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

inline std::size_t random_below(std::uint64_t& state, std::size_t n) {
  return static_cast<std::size_t>(next_random(state) % n);
}

// A decimal number of exactly `n` digits (n <= 13), the first not zero.
inline std::string random_digits(std::uint64_t& state, std::size_t n) {
  std::string s(1, static_cast<char>('1' + random_below(state, 9)));
  while (s.size() < n) s += static_cast<char>('0' + random_below(state, 10));
  return s;
}

// Japanese prose in Shift-JIS: mostly hiragana and kanji, some katakana, punctuation and a little
// ASCII. The trail bytes take in "B" (0x42, as in the full stop 0x81 0x42) and "b" (0x62, as in
// the small tsu 0x83 0x62), which the scanner sees as letters.
inline void append_japanese(std::string& out, std::uint64_t& state, std::size_t bytes) {
  const std::size_t end = out.size() + bytes;
  while (out.size() < end) {
    const std::size_t kind = random_below(state, 100);
    if (kind < 40) {  // hiragana
      out += '\x82';
      out += static_cast<char>(0x9f + random_below(state, 0xf1 - 0x9f + 1));
    } else if (kind < 52) {  // katakana (0x83 0x40 to 0x83 0x96, without 0x7f)
      std::size_t trail = 0x40 + random_below(state, 0x96 - 0x40);
      if (trail >= 0x7f) ++trail;
      out += '\x83';
      out += static_cast<char>(trail);
    } else if (kind < 84) {  // kanji of the first level
      out += static_cast<char>(0x89 + random_below(state, 0x97 - 0x89 + 1));
      std::size_t trail = 0x40 + random_below(state, 0xfc - 0x40);
      if (trail >= 0x7f) ++trail;
      out += static_cast<char>(trail);
    } else if (kind < 94) {  // 。、ー！？
      static const char* const k_marks[] = {"\x81\x42", "\x81\x41", "\x81\x5b", "\x81\x49",
                                            "\x81\x48"};
      out += k_marks[random_below(state, 5)];
    } else if (kind < 97) {
      out += "w";
    } else {
      out += random_digits(state, 1 + random_below(state, 4));
    }
  }
}

// One comment of a few lines, joined by <br>.
inline void append_comment(std::string& out, std::uint64_t& state) {
  const std::size_t lines = 1 + random_below(state, 5);
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) out += "<br>";
    append_japanese(out, state, 10 + random_below(state, 90));
  }
}

inline std::string post_date(std::uint64_t& state) {
  static const char* const k_days[] = {"\x8c\x8e", "\x89\xce", "\x90\x85", "\x96\xd8",
                                       "\x8b\xe0", "\x93\x79", "\x93\xfa"};
  char date[64];
  std::snprintf(date, sizeof date, "24/%02zu/%02zu(%s)%02zu:%02zu:%02zu",
                1 + random_below(state, 12), 1 + random_below(state, 28),
                k_days[random_below(state, 7)], random_below(state, 24), random_below(state, 60),
                random_below(state, 60));
  return date;
}

// A saved thread page of about `size` bytes (a little more: the last reply is finished), or, when
// `replies` is not 0, of exactly that many replies whatever its size.
inline std::string make_thread_page(std::uint64_t key, std::size_t size, std::size_t replies = 0) {
  std::uint64_t state = key;
  const char* const eol = random_below(state, 2) == 0 ? "\n" : "\r\n";
  const std::string image = random_digits(state, 13);
  std::size_t number = 100000 + random_below(state, 900000);
  std::string page;
  page.reserve(size + 4096);
  page += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
  page += eol;
  page += "<html><head>";
  page += eol;
  page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
  page += eol;
  page += "<title>";
  append_japanese(page, state, 20);
  page += "</title>";
  page += eol;
  page +=
      "<style>body{background:#ffffee;color:#800000} .rtd{background:#f0e0d6} "
      "a:link{color:#0000ee}</style>";
  page += eol;
  page += "</head><body>";
  page += eol;
  page += "<form action=\"post\" method=\"POST\">";
  page += eol;
  page += "<a href=\"src/" + image + ".jpg\" target=\"_blank\"><img src=\"thumb/" + image +
          "s.jpg\" border=0 align=left width=250 height=188 hspace=20 alt=\"" +
          std::to_string(1000 + random_below(state, 200000)) + " B\"></a>";
  page += eol;
  page += "<input type=checkbox name=\"" + std::to_string(number) + "\" value=delete>";
  page += eol;
  page +=
      "<font color=\"#cc1105\"><b>\x96\xb3\x91\xe8</b></font> Name <font "
      "color=\"#117743\"><b>\x82\xc6\x82\xb5\x82\xa0\x82\xab </b></font> " +
      post_date(state) + " No." + std::to_string(number);
  page += eol;
  page += "<blockquote>";
  append_comment(page, state);
  page += "</blockquote>";
  page += eol;
  for (std::size_t reply = 0; replies != 0 ? reply < replies : page.size() < size; ++reply) {
    ++number;
    page += "<table border=0><tr><td class=rts>\x81\x63</td><td class=rtd>";
    page += eol;
    page += "<input type=checkbox name=\"" + std::to_string(number) + "\" value=delete>";
    page += eol;
    page += "Name <b>\x82\xc6\x82\xb5\x82\xa0\x82\xab</b> " + post_date(state) + " No." +
            std::to_string(number);
    page += eol;
    if (random_below(state, 10) == 0) {  // a reply with an image of its own
      const std::string name = random_digits(state, 13);
      page += "<br> &nbsp; &nbsp; <a href=\"src/" + name + ".jpg\" target=\"_blank\">" + name +
              ".jpg</a>-(" + std::to_string(1000 + random_below(state, 200000)) + " B)<br>";
      page += eol;
    }
    page += "<blockquote>";
    append_comment(page, state);
    page += "</blockquote></td></tr></table>";
    page += eol;
  }
  page += "</form></body></html>";
  page += eol;
  return page;
}

// A saved page that is not a thread, of about `size` bytes: paragraphs, lists and links, numbers
// of at most 8 digits, and neither a 13-digit name nor the word BLOCKQUOTE.
inline std::string make_plain_page(std::uint64_t key, std::size_t size) {
  std::uint64_t state = key;
  const char* const eol = random_below(state, 2) == 0 ? "\n" : "\r\n";
  std::string page;
  page.reserve(size + 4096);
  page +=
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=Shift_JIS\">";
  page += eol;
  page += "<title>";
  append_japanese(page, state, 24);
  page += "</title></head><body bgcolor=\"#FFFFEE\">";
  page += eol;
  page += "<h1>";
  append_japanese(page, state, 24);
  page += "</h1>";
  page += eol;
  while (page.size() < size) {
    switch (random_below(state, 3)) {
      case 0:
        page += "<p>";
        append_japanese(page, state, 60 + random_below(state, 200));
        page += "<br>";
        append_japanese(page, state, 20 + random_below(state, 100));
        page += "</p>";
        break;
      case 1:
        page +=
            "<ul><li><a href=\"page" + random_digits(state, 1 + random_below(state, 8)) + ".htm\">";
        append_japanese(page, state, 30);
        page += "</a> " + post_date(state) + "</li><li><b>";
        append_japanese(page, state, 16);
        page += "</b> No." + random_digits(state, 8) + "</li></ul>";
        break;
      default:
        page += "<div class=\"note\">";
        append_japanese(page, state, 100 + random_below(state, 300));
        page += "</div>";
        break;
    }
    page += eol;
  }
  page += "</body></html>";
  page += eol;
  return page;
}

// True when `page` holds an anchor for the scanner: 13 digits followed by "." or the word
// BLOCKQUOTE in any case. A plain check of its own, so that the generator does not lean on the
// code it measures.
inline bool has_anchor(const std::string& page) {
  static const char k_word[] = "blockquote";
  std::size_t digits = 0;
  for (std::size_t p = 0; p < page.size(); ++p) {
    const char c = page[p];
    if (c == '.' && digits >= 13) return true;
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    std::size_t n = 0;
    while (n < 10 && p + n < page.size() &&
           (page[p + n] | 0x20) == k_word[n]) {  // only letters can match the lower-case word
      ++n;
    }
    if (n == 10) return true;
  }
  return false;
}

#endif  // MORIVANE_BENCH_PAGE_MAKER_H_
