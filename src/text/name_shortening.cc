// Shortening names.
#include "text/name_shortening.h"

#include <string>

#include "text/ascii.h"
#include "text/utf8.h"

namespace {

bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

}  // namespace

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
