// The page's charset. Both words looked for hold a "c", so one pass over the candidates "c" and "C"
// finds either; the search ends at the first declaration or the first BLOCKQUOTE, which on a thread
// page come within its first kilobytes.
#include "scanner/page_charset.h"

#include <cstring>

#include "scanner/page_scanner.h"
#include "text/ascii.h"

namespace {

// The bytes of a charset's name: one of them right after "utf-8" makes it another name.
bool is_charset_name_byte(char c) { return is_alnum(c) || c == '-' || c == '_'; }

// At "charset": true when a value follows ("=" after optional spaces); `utf8` tells whether it is
// utf-8 or utf8.
bool read_declaration(const char* at, bool* utf8) {
  const char* p = at + 7;
  while (is_space(*p)) ++p;
  if (*p != '=') return false;
  ++p;
  while (is_space(*p)) ++p;
  if (*p == '"' || *p == '\'') ++p;
  std::size_t length = 0;
  if (match_ci(p, "utf-8", 5)) {
    length = 5;
  } else if (match_ci(p, "utf8", 4)) {
    length = 4;
  }
  *utf8 = length != 0 && !is_charset_name_byte(p[length]);
  return true;
}

bool has_byte_order_mark(const char* data, std::size_t size) {
  return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

bool page_is_utf8(const char* data, std::size_t size) {
  if (has_byte_order_mark(data, size)) return true;
  for (std::size_t k = 0; k < size; ++k) {
    if ((data[k] | 0x20) != 'c') continue;
    // The "c" of "blockquote" is its fourth letter.
    if (k >= 3 && match_ci(data + k - 3, "blockquote", 10)) return false;
    bool utf8 = false;
    if (match_ci(data + k, "charset", 7) && read_declaration(data + k, &utf8)) return utf8;
  }
  return false;
}

bool page_is_utf8_declared(const char* data, std::size_t size, std::string_view declared) {
  if (declared.empty()) return page_is_utf8(data, size);
  if (has_byte_order_mark(data, size)) return true;
  return equal_folded(declared, "utf-8") || equal_folded(declared, "utf8");
}
