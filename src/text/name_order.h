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

// Paths below a folder ("sub/x.htm"), "/" between their names, in that order name by name: a
// folder's pages together, and a name before the names it begins (ntfs_before), whatever bytes
// follow either. A path without "/" is one name.
inline bool path_before(std::string_view a, std::string_view b) {
  for (;;) {
    const std::size_t a_end = std::min(a.find('/'), a.size());
    const std::size_t b_end = std::min(b.find('/'), b.size());
    const std::string_view a_name = a.substr(0, a_end);
    const std::string_view b_name = b.substr(0, b_end);
    if (a_name != b_name) return ntfs_before(a_name, b_name);
    // The same name: a path that ends here (a page) comes before one that goes on below it.
    if (a_end == a.size() || b_end == b.size()) return a_end == a.size() && b_end != b.size();
    a.remove_prefix(a_end + 1);
    b.remove_prefix(b_end + 1);
  }
}

#endif  // MORIVANE_TEXT_NAME_ORDER_H_
