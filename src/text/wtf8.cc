// WTF-8, the form of Windows names above the platform layer. Names are read as every other text of
// the program is (text/utf8.h: wtf8_step is UTF-8's step with lone surrogates added); what that
// step refuses is a byte no name holds.
#include "text/wtf8.h"

#include "text/utf8.h"

namespace {

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

void append_utf16(char32_t c, std::u16string& out) {
  if (c >= 0x10000) {
    out += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
  } else {
    out += static_cast<char16_t>(c);
  }
}

}  // namespace

std::string wtf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
        units[i + 1] <= 0xdfff) {
      c = 0x10000 + ((c - 0xd800) << 10) + (static_cast<char32_t>(units[++i]) - 0xdc00);
    }
    append_utf8(c, out);
  }
  return out;
}

std::u16string utf16_from_wtf8(std::string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const int length = wtf8_step(name, at);
    if (length < 0) {
      out += u'\xfffd';
      at += static_cast<std::size_t>(-length);
      continue;
    }
    append_utf16(utf8_code_point(name.substr(at, static_cast<std::size_t>(length))), out);
    at += static_cast<std::size_t>(length);
  }
  return out;
}
