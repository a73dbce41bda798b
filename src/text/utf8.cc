// Reading UTF-8 and WTF-8. WTF-8 is UTF-8 with one more kind of character, so its step is UTF-8's
// with that one kind added where UTF-8 refuses, and one walk over the characters answers for both
// encodings.
#include "text/utf8.h"

#include "text/ascii.h"

namespace {

// Whether `text` is made of whole characters of UTF-8, or of WTF-8 when `lone_surrogates`.
bool whole_characters(std::string_view text, bool lone_surrogates) {
  for (std::size_t at = 0; at < text.size();) {
    const int step = lone_surrogates ? wtf8_step(text, at) : utf8_step(text, at);
    if (step < 0) return false;
    at += static_cast<std::size_t>(step);
  }
  return true;
}

}  // namespace

int utf8_step(std::string_view text, std::size_t at) {
  const unsigned char lead = byte_at(text, at);
  if (lead < 0x80) return 1;
  int length = 0;
  // The second byte's range is narrower after some leads: it excludes overlong forms (E0, F0),
  // surrogates (ED) and code points above U+10FFFF (F4).
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    const std::size_t next = at + static_cast<std::size_t>(i);
    if (next >= text.size() || byte_at(text, next) < low || byte_at(text, next) > high) return -i;
    low = 0x80;
    high = 0xbf;
  }
  return length;
}

int wtf8_step(std::string_view text, std::size_t at) {
  const int step = utf8_step(text, at);
  if (step > 0) return step;
  const bool surrogate = at + 2 < text.size() && byte_at(text, at) == 0xed &&
                         byte_at(text, at + 1) >= 0xa0 && byte_at(text, at + 1) <= 0xbf &&
                         byte_at(text, at + 2) >= 0x80 && byte_at(text, at + 2) <= 0xbf;
  return surrogate ? 3 : step;
}

bool is_utf8(std::string_view text) { return whole_characters(text, false); }

bool is_wtf8(std::string_view name) { return whole_characters(name, true); }

char32_t utf8_code_point(std::string_view character) {
  const unsigned char lead = byte_at(character, 0);
  if (character.size() == 1) return lead;
  // The lead keeps the bits below its length marker: 5 of a two-byte lead, 4 of three, 3 of four.
  char32_t value = lead & (0x7f >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i) {
    value = (value << 6) | (byte_at(character, i) & 0x3f);
  }
  return value;
}
