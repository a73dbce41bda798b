// Whether a page is UTF-8 rather than Shift-JIS: told by its byte order mark or by the charset it
// declares ahead of its first BLOCKQUOTE, found by matching bytes as the scanner does.
#ifndef MORIVANE_SCANNER_PAGE_CHARSET_H_
#define MORIVANE_SCANNER_PAGE_CHARSET_H_

#include <cstddef>
#include <string_view>

// True when the `size` bytes at `data` (data[size] a zero byte) begin with the UTF-8 byte order
// mark, or when the first "charset=" before the first "BLOCKQUOTE" (any letter case; spaces around
// the "=", a quote before the value allowed) names utf-8 or utf8.
bool page_is_utf8(const char* data, std::size_t size);

// The same for a page that came with a charset of its own from outside its bytes, as an MHTML
// archive's part has in its Content-Type: the byte order mark first, then `declared` when it is
// not empty (utf-8 or utf8 in any letter case is UTF-8, any other charset is not), and only without
// one the page's own declaration. A charset given beside the bytes is the one they were written
// in, as a browser reads it; a declaration inside may be the page's before it was saved.
bool page_is_utf8_declared(const char* data, std::size_t size, std::string_view declared);

#endif  // MORIVANE_SCANNER_PAGE_CHARSET_H_
