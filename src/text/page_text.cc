// A page's text in UTF-8.
#include "text/page_text.h"

#include "text/shift_jis_table.h"
#include "text/utf8.h"

namespace {

constexpr char32_t k_replacement = 0xFFFD;

bool is_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The table's character for a lead byte and a trail byte, 0 where they are none.
char32_t pair_code(unsigned char lead, unsigned char trail) {
  if (trail < 0x40 || trail > 0xFC || lead > 0xFC) return 0;
  const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
  return k_shift_jis_table[(row * k_shift_jis_trails) + (trail - 0x40)];
}

// The UTF-8 of `code_point` at `out`, a surrogate or a value past U+10FFFF as U+FFFD: how many
// bytes it took.
std::size_t put_code_point(char32_t code_point, char* out) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = k_replacement;
  }
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

}  // namespace

void append_code_point(char32_t code_point, std::string& out) {
  char bytes[4];
  out.append(bytes, put_code_point(code_point, bytes));
}

void append_shift_jis_as_utf8(std::string_view bytes, std::string& out) {
  // Written in place: no byte of Shift-JIS takes more than three of UTF-8.
  const std::size_t start = out.size();
  out.resize(start + (3 * bytes.size()));
  char* put = out.data() + start;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte <= 0x80) {
      put += put_code_point(byte, put);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      put += put_code_point(0xFF61 + (byte - 0xA1), put);  // the half-width katakana
    } else if (!is_lead(byte) || at + 1 == bytes.size()) {
      put += put_code_point(k_replacement, put);
    } else {
      const auto trail = static_cast<unsigned char>(bytes[at + 1]);
      const char32_t code = pair_code(byte, trail);
      put += put_code_point(code != 0 ? code : k_replacement, put);
      // An ASCII byte is never a character's second half: it stands for itself.
      if (code != 0 || trail >= 0x80) ++at;
    }
  }
  out.resize(static_cast<std::size_t>(put - out.data()));
}

void append_valid_utf8(std::string_view bytes, std::string& out) {
  for (std::size_t at = 0; at < bytes.size();) {
    const int step = utf8_step(bytes, at);
    if (step > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(step)));
      at += static_cast<std::size_t>(step);
    } else {
      append_code_point(k_replacement, out);
      at += static_cast<std::size_t>(-step);
    }
  }
}
