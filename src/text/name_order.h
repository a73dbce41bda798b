// The order names are listed in on the program's home platform, NTFS's: letters a to z compared as
// A to Z, so "_" comes after "Z" and before "a" only in byte order; names equal so are ordered by
// their bytes. Both builds sort by it where the order is the program's own to choose, so that they
// write the same bytes.
#ifndef MORIVANE_TEXT_NAME_ORDER_H_
#define MORIVANE_TEXT_NAME_ORDER_H_

#include <algorithm>
#include <string_view>

inline bool ntfs_before(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(upper(a[i]));
    const auto y = static_cast<unsigned char>(upper(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

#endif  // MORIVANE_TEXT_NAME_ORDER_H_
