// ASCII letter case, the one case rule both programs use: names on the home platform, HTML tag and
// attribute names, MIME header names and charset names all fold A-Z to a-z and leave every other
// byte as it is, so a Shift-JIS or UTF-8 byte is never touched.
#ifndef MORIVANE_TEXT_ASCII_H_
#define MORIVANE_TEXT_ASCII_H_

#include <cstddef>
#include <string_view>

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
