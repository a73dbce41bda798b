// WTF-8, the form of Windows names above the platform layer. Valid UTF-8 is decoded by the same
// step as every other text of the tool (utf8_step); what it refuses is either a lone surrogate's
// three bytes, the one extension WTF-8 makes, or a byte no name holds.
#include "text/wtf8.h"

#include "text/ascii.h"
#include "text/shift_jis_forms.h"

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

int wtf8_step(std::string_view text, std::size_t at) {
  const int step = utf8_step(text, at);
  if (step > 0) return step;
  const bool surrogate = at + 2 < text.size() && byte_at(text, at) == 0xed &&
                         byte_at(text, at + 1) >= 0xa0 && byte_at(text, at + 1) <= 0xbf &&
                         byte_at(text, at + 2) >= 0x80 && byte_at(text, at + 2) <= 0xbf;
  return surrogate ? 3 : step;
}

bool is_wtf8(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const int step = wtf8_step(name, at);
    if (step < 0) return false;
    at += static_cast<std::size_t>(step);
  }
  return true;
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
    const unsigned char lead = byte_at(name, at);
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
      c = (c << 6) | (byte_at(name, at + static_cast<std::size_t>(k)) & 0x3f);
    }
    append_utf16(c, out);
    at += static_cast<std::size_t>(length);
  }
  return out;
}
