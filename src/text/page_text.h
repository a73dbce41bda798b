// A page's text in UTF-8, whatever the page was written in: Shift-JIS decoded as a browser decodes
// it (the WHATWG decoder, from its table in shift_jis_table.h), UTF-8 with every invalid part as
// U+FFFD. The catalogue's search reads the saved pages' posts in this form.
#ifndef MORIVANE_TEXT_PAGE_TEXT_H_
#define MORIVANE_TEXT_PAGE_TEXT_H_

#include <string>
#include <string_view>

// Appends the UTF-8 of `code_point`; a surrogate or a value past U+10FFFF as U+FFFD.
void append_code_point(char32_t code_point, std::string& out);

// Appends `bytes`, Shift-JIS (code page 932 as browsers read it), as UTF-8: each byte or pair
// that is no character as one U+FFFD, an ASCII byte after a lead byte read again on its own.
void append_shift_jis_as_utf8(std::string_view bytes, std::string& out);

// Appends `bytes`, UTF-8, with each maximal invalid subpart as one U+FFFD.
void append_valid_utf8(std::string_view bytes, std::string& out);

#endif  // MORIVANE_TEXT_PAGE_TEXT_H_
