// Names on Windows are UTF-16, and may hold a lone surrogate, which no UTF-8 can carry. Above the
// platform layer they are carried as WTF-8: UTF-8, with a lone surrogate as the three bytes UTF-8
// would give its code point. Every name the system holds then comes back to itself. Its characters
// are read by text/utf8.h (wtf8_step, is_wtf8).
#ifndef MORIVANE_TEXT_WTF8_H_
#define MORIVANE_TEXT_WTF8_H_

#include <string>
#include <string_view>

std::string wtf8_from_utf16(std::u16string_view units);

// The way back. Names come from wtf8_from_utf16 or are made of its characters and ASCII; a byte
// that begins no character of either (which such a name never holds) becomes U+FFFD.
std::u16string utf16_from_wtf8(std::string_view name);

#endif  // MORIVANE_TEXT_WTF8_H_
