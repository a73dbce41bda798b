// ASCII byte classes and letter case, one definition of each for both programs. The classes take
// only ASCII bytes, whatever the signedness of char, so a Shift-JIS or UTF-8 byte is in none of
// them. Letter case: names on the home platform, HTML tag and attribute names, MIME header names
// and charset names all fold A-Z to a-z and leave every other byte as it is.
#ifndef MORIVANE_TEXT_ASCII_H_
#define MORIVANE_TEXT_ASCII_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

// The byte at `at` as a number from 0 to 255.
inline unsigned char byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_alnum(char c) { return is_letter(c) || is_digit(c); }

// True for the empty text too: callers bound the length themselves.
inline bool all_digits(std::string_view text) { return std::ranges::all_of(text, is_digit); }

// The white space of HTML: space, tab, LF, FF and CR (not the C library's vertical tab).
inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Printable ASCII other than the space, 0x21 to 0x7E: a MIME header name's bytes, and the bytes
// an address may hold in the catalogue.
inline bool is_visible_ascii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > ' ' && byte < 0x7f;
}

inline char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The same bytes, ASCII letters compared without regard to case.
inline bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

// `text` at `at` begins with `lower` (lower-case ASCII), its letters in any case.
inline bool folded_at(std::string_view text, std::size_t at, std::string_view lower) {
  return at <= text.size() && text.size() - at >= lower.size() &&
         equal_folded(text.substr(at, lower.size()), lower);
}

#endif  // MORIVANE_TEXT_ASCII_H_
