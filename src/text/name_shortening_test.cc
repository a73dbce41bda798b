// Shortening names: cuts fall between characters of a name that is text (WTF-8), between bytes of
// one that is not, and the limit may count bytes or UTF-16 units.
#include "text/name_shortening.h"

#include <gtest/gtest.h>

#include <string>

#include "text/wtf8.h"

namespace {

// Small limits, so that the cases stay readable: 12 bytes, as POSIX counts, or 12 UTF-16 units,
// as Windows counts.
bool at_most_12_bytes(std::string_view name) { return name.size() <= 12; }
bool at_most_12_units(std::string_view name) { return utf16_from_wtf8(name).size() <= 12; }

TEST(fitting_base, cuts_between_characters_as_the_limit_counts) {
  const std::string a = "\xe3\x81\x82";          // あ: 3 bytes, 1 unit
  const std::string face = "\xf0\x9f\x98\x80";   // U+1F600: 4 bytes, 2 units
  const std::string surrogate = "\xed\xa0\x80";  // a lone surrogate: 3 bytes, 1 unit
  const struct {
    const char* what;
    std::string base;
    std::string tail;
    name_fits_test fits;
    std::string fitting;
  } cases[] = {
      {"fits whole", "abcdefgh", "_1.x", at_most_12_bytes, "abcdefgh"},
      {"bytes off the end", "abcdefghij", "_1.x", at_most_12_bytes, "abcdefgh"},
      {"a character stays whole", "abcdefg" + a, "_1.x", at_most_12_bytes, "abcdefg"},
      {"a lone surrogate stays whole", "abcdef" + surrogate, "_1.x", at_most_12_bytes, "abcdef"},
      {"bytes that are not text cut anywhere", "abcdefg\x83\x80z", "_1.x", at_most_12_bytes,
       "abcdefg\x83"},
      {"the tail alone too long", "abc", "_0001.longer", at_most_12_bytes, ""},
      {"units: characters of three bytes count one", a + a + a + a + a + a + a + a + a, "_1.x",
       at_most_12_units, a + a + a + a + a + a + a + a},
      {"units: a surrogate pair stays whole", "a" + face + face + face + face, "_1.x",
       at_most_12_units, "a" + face + face + face},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(fitting_base(c.base, c.tail, c.fits)), c.fitting) << c.what;
  }
}

}  // namespace
