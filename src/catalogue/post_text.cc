// The text of a thread's posts. Found by matching bytes, as the entry's details are: a comment is
// what stands between a <blockquote> and the next </blockquote>, its number and time are the last
// ones between the comment before it and its own. Shift-JIS never has '<', '>', '&' or ';' as a
// trail byte, so the markup is taken apart before the text is decoded.
#include "catalogue/post_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "catalogue/markup.h"
#include "text/ascii.h"
#include "text/page_text.h"

namespace {

void append_text(std::string_view bytes, bool utf8, std::string& out) {
  if (utf8) {
    append_valid_utf8(bytes, out);
  } else {
    append_shift_jis_as_utf8(bytes, out);
  }
}

// The character a reference names: &#123; &#x1F; and the few names a board's markup holds; 0 for
// any other, which stays as written.
char32_t reference(std::string_view name) {
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char32_t value = 0;
    std::size_t digits = 0;
    for (std::size_t at = hex ? 2 : 1; at < name.size(); ++at, ++digits) {
      const char c = name[at];
      int digit = -1;
      if (is_digit(c)) {
        digit = c - '0';
      } else if (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) {
        digit = (c | 0x20) - 'a' + 10;
      }
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      if (value > 0x10FFFF) value = 0x110000;  // past every character: U+FFFD
    }
    if (digits == 0) return 0;
    return value == 0 ? 0xFFFD : value;
  }
  struct named {
    std::string_view name;
    char32_t value;
  };
  static constexpr named k_names[] = {{"amp", '&'},       {"lt", '<'},    {"gt", '>'},
                                      {"quot", '"'},      {"apos", '\''}, {"nbsp", 0xA0},
                                      {"hellip", 0x2026}, {"yen", 0xA5},  {"copy", 0xA9}};
  for (const named& known : k_names) {
    if (known.name == name) return known.value;
  }
  return 0;
}

// The name of the tag at `tag` ("<br>", "</font>"), lower case, without the '/'.
bool is_br(std::string_view tag) {
  return tag.size() >= 3 && (tag[1] | 0x20) == 'b' && (tag[2] | 0x20) == 'r' &&
         (tag.size() == 3 || tag[3] == '>' || tag[3] == '/' || is_space(tag[3]));
}

bool is_digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_digit(text[at + i])) return false;
  }
  return true;
}

// The last "No." and digits in `header`.
std::string_view last_number(std::string_view header) {
  std::string_view found;
  for (std::size_t at = header.find("No."); at != std::string_view::npos;
       at = header.find("No.", at + 3)) {
    std::size_t end = at + 3;
    while (end < header.size() && is_digit(header[end])) ++end;
    if (end > at + 3) found = header.substr(at + 3, end - at - 3);
  }
  return found;
}

// The last time in `header` as the boards write it, "24/06/10(月)15:13:20" (the seconds may be
// left out): 2 digits, '/', 2, '/', 2, '(', the weekday of a character or two, ')', 2, ':', 2.
std::string_view last_time(std::string_view header) {
  std::string_view found;
  for (std::size_t at = header.find('/'); at != std::string_view::npos;
       at = header.find('/', at + 1)) {
    if (at < 2 || !is_digits_at(header, at - 2, 2) || header.substr(at + 3, 1) != "/" ||
        !is_digits_at(header, at + 1, 2) || !is_digits_at(header, at + 4, 2) ||
        header.substr(at + 6, 1) != "(") {
      continue;
    }
    const std::size_t close = header.find(')', at + 7);
    if (close == std::string_view::npos || close - (at + 7) > 6 || close == at + 7) continue;
    if (!is_digits_at(header, close + 1, 2) || header.substr(close + 3, 1) != ":" ||
        !is_digits_at(header, close + 4, 2)) {
      continue;
    }
    std::size_t end = close + 6;
    if (header.substr(end, 1) == ":" && is_digits_at(header, end + 1, 2)) end += 3;
    found = header.substr(at - 2, end - (at - 2));
  }
  return found;
}

// The end of the opening tag of the BLOCKQUOTE at `at`: one that is no <blockquote> but a longer
// name (<blockquotes>) gives npos.
std::size_t comment_start(std::string_view page, std::size_t at) {
  const std::size_t after = at + 11;
  if (after < page.size() && !is_space(page[after]) && page[after] != '>') {
    return std::string_view::npos;
  }
  const std::size_t close = page.find('>', after);
  return close == std::string_view::npos ? close : close + 1;
}

}  // namespace

std::string comment_text(std::string_view markup, bool utf8) {
  std::string out;
  std::size_t run = 0;  // where the text not yet appended begins
  const auto flush = [&](std::size_t end) {
    append_text(markup.substr(run, end - run), utf8, out);
  };
  for (std::size_t at = 0; at < markup.size();) {
    const char c = markup[at];
    if (c == '<' && markup.substr(at, 4) == "<!--") {
      flush(at);
      const std::size_t end = markup.find("-->", at + 4);
      at = end == std::string_view::npos ? markup.size() : end + 3;
      run = at;
    } else if (c == '<' && at + 1 < markup.size() &&
               (is_letter(markup[at + 1]) || markup[at + 1] == '/')) {
      flush(at);
      const std::string_view tag = tag_at(markup, at);
      if (is_br(tag)) out += '\n';
      at = std::min(markup.size(), at + tag.size() + 1);  // its '>' too
      run = at;
    } else if (c == '&') {
      const std::size_t semicolon = markup.find(';', at + 1);
      const char32_t value = semicolon != std::string_view::npos && semicolon - at <= 10
                                 ? reference(markup.substr(at + 1, semicolon - at - 1))
                                 : 0;
      if (value == 0) {
        ++at;
        continue;
      }
      flush(at);
      append_code_point(value, out);
      at = semicolon + 1;
      run = at;
    } else if (c == '\r' || c == '\n') {
      // A line end in the markup is a space to a reader; the boards write none inside a comment.
      flush(at);
      if (c == '\n') out += ' ';
      run = ++at;
    } else {
      ++at;
    }
  }
  flush(markup.size());
  return out;
}

std::vector<post_text> page_posts(std::string_view page, bool utf8, bool whole) {
  std::vector<post_text> posts;
  std::size_t header_start = 0;
  for (std::size_t at = find_folded(page, "<blockquote"); at != std::string_view::npos;
       at = find_folded(page, "<blockquote", at + 11)) {
    const std::size_t start = comment_start(page, at);
    if (start == std::string_view::npos) {
      if (page.find('>', at) == std::string_view::npos) break;
      continue;
    }
    const std::size_t end = find_folded(page, "</blockquote", start);
    if (end == std::string_view::npos && !whole) break;
    const std::size_t stop = end == std::string_view::npos ? page.size() : end;
    const std::string_view header = page.substr(header_start, at - header_start);
    post_text post;
    post.number = std::string(last_number(header));
    append_text(last_time(header), utf8, post.time);
    post.text = comment_text(page.substr(start, stop - start), utf8);
    posts.push_back(std::move(post));
    if (end == std::string_view::npos) break;
    header_start = end;
    at = end;
  }
  return posts;
}

std::string posts_string(const std::vector<post_text>& posts) {
  std::string joined;
  const auto field = [&](std::string_view text) {
    std::size_t run = 0;  // where the text not yet appended begins
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      const bool reserved = c >= k_field_separator && c <= k_entry_separator;
      const bool ends_comment = c == '/' && at > 0 && text[at - 1] == '*';
      if (!reserved && !ends_comment) continue;
      joined.append(text.substr(run, at - run));
      if (reserved) {
        joined.append("\xEF\xBF\xBD");
        run = at + 1;
      } else {
        joined += k_comment_escape;
        run = at;
      }
    }
    joined.append(text.substr(run));
  };
  for (std::size_t i = 0; i < posts.size(); ++i) {
    if (i > 0) joined += k_post_separator;
    field(posts[i].number);
    joined += k_field_separator;
    field(posts[i].time);
    joined += k_field_separator;
    field(posts[i].text);
  }
  // Kept with its row until the text is written, all pages' at once: no room to spare in it.
  joined.shrink_to_fit();
  return joined;
}
