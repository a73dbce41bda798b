// UTF-8 read one character at a time: the length of the character at a place, whether a text is
// made of whole characters, and a character's code point. Two forms are read: UTF-8 as Unicode
// defines it (no overlong forms, no surrogates, nothing above U+10FFFF), the form of text, and
// WTF-8, the form of names from Windows (text/wtf8.h), which also takes a lone surrogate as the
// three bytes UTF-8 would give its code point.
#ifndef MORIVANE_TEXT_UTF8_H_
#define MORIVANE_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

// The length of the UTF-8 character at `at` (at < text.size()), or, when the bytes there are not
// one, the negated length of their maximal invalid subpart, as Unicode and the WHATWG decoder count
// it: one replacement character stands for that many bytes.
int utf8_step(std::string_view text, std::size_t at);

// The length of the WTF-8 character at `at` (at < text.size()): a UTF-8 character's (utf8_step),
// or 3 for a lone surrogate's bytes (ED A0..BF 80..BF, which UTF-8 itself refuses); otherwise
// negative, as utf8_step gives it.
int wtf8_step(std::string_view text, std::size_t at);

// True when `text` is made of whole UTF-8 characters.
bool is_utf8(std::string_view text);

// True when `name` is made of whole WTF-8 characters: such a name is text.
bool is_wtf8(std::string_view name);

// The code point of one whole character, as utf8_step or wtf8_step measured it: `character` holds
// its bytes and no others. A lone surrogate's bytes give the surrogate.
char32_t utf8_code_point(std::string_view character);

#endif  // MORIVANE_TEXT_UTF8_H_
