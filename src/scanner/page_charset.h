// Whether a page is UTF-8 rather than Shift-JIS: told by its byte order mark or by the charset it
// declares ahead of its first BLOCKQUOTE, found by matching bytes as the scanner does.
#ifndef MORIVANE_SCANNER_PAGE_CHARSET_H_
#define MORIVANE_SCANNER_PAGE_CHARSET_H_

#include <cstddef>

// True when the `size` bytes at `data` (data[size] a zero byte) begin with the UTF-8 byte order
// mark, or when the first "charset=" before the first "BLOCKQUOTE" (any letter case; spaces around
// the "=", a quote before the value allowed) names utf-8 or utf8.
bool page_is_utf8(const char* data, std::size_t size);

#endif  // MORIVANE_SCANNER_PAGE_CHARSET_H_
