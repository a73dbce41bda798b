// Every text the program prints or writes comes from UTF-8 source as generated Shift-JIS escapes.
// This test converts the same source text with glibc's iconv and compares the bytes the program is
// built with, so a .def file changed without regenerating its header fails here.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue_texts.h"
#include "common/common_texts.h"
#include "conversion/conversion_texts.h"
#include "iconv_text.h"
#include "morivane/morivane_texts.h"

namespace {

struct compiled_text {
  const char* name;
  std::string compiled;
  std::string utf8;
};

// Pasting u8 onto each text of every .def file (all_texts.inc, which CMake writes from its list)
// gives its UTF-8 source form next to the generated Shift-JIS constant of the same name.
#define MORIVANE_TEXT_FILE(path)
#define MORIVANE_TEXT(name, text) \
  {#name, std::string(name, sizeof(name) - 1), reinterpret_cast<const char*>(u8##text)},
const compiled_text k_texts[] = {
#include "all_texts.inc"
};
#undef MORIVANE_TEXT
#undef MORIVANE_TEXT_FILE

TEST(texts, compiled_bytes_equal_an_independent_conversion) {
  for (const compiled_text& text : k_texts) {
    EXPECT_EQ(text.compiled, iconv_text(text.utf8, "CP932", "UTF-8")) << text.name;
  }
}

TEST(texts, known_bytes) {
  // The ideographic space that begins most messages, and the beta of the version.
  EXPECT_EQ(std::string(k_prompt).substr(0, 2), "\x81\x40");
  EXPECT_NE(std::string(k_banner_title)
                .find("\x83\xc0"
                      "1.01"),
            std::string::npos);
  // The row holds one ideographic space between <td> and the second link.
  EXPECT_NE(std::string(k_row_format).find("<td>\x81\x40<a"), std::string::npos);
  EXPECT_EQ(std::string(k_alloc_failed), "malloc error (3).\n");
}

}  // namespace
