// Shortening names.
#include "text/name_shortening.h"

#include <string>

#include "text/shift_jis_forms.h"

namespace {

unsigned char byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// A lone surrogate as WTF-8 carries it: ED A0..BF 80..BF, which UTF-8 itself refuses.
bool is_surrogate_form(std::string_view name, std::size_t at) {
  return at + 2 < name.size() && byte_at(name, at) == 0xed &&
         (byte_at(name, at + 1) & 0xe0) == 0xa0 && (byte_at(name, at + 2) & 0xc0) == 0x80;
}

bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

}  // namespace

bool is_wtf8(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    int step = utf8_step(name, at);
    if (step < 0 && is_surrogate_form(name, at)) step = 3;
    if (step < 0) return false;
    at += static_cast<std::size_t>(step);
  }
  return true;
}

std::string_view fitting_base(std::string_view base, std::string_view tail, name_fits_test fits) {
  const bool text = is_wtf8(base);
  std::string name(base);
  name += tail;
  // Shortened one character at a time: the limit may count bytes or UTF-16 units, and a cut goes
  // only where the name still fits, so the test is the limit's own and not a count made here.
  while (!base.empty() && !fits(name)) {
    std::size_t end = base.size() - 1;
    // In text a character's continuation bytes go with it, so no cut splits a character.
    while (text && end > 0 && is_continuation(byte_at(base, end))) --end;
    base = base.substr(0, end);
    name.assign(base);
    name += tail;
  }
  return fits(name) ? base : std::string_view();
}
