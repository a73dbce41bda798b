// The platform's name folding, which decides when two names are one (common/listing.h): ASCII
// letters on POSIX, every letter as NTFS folds it on Windows, and nothing else touched on either.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(folded_name, folds_the_letters_the_system_takes_for_one) {
  struct {
    const char* name;
    const char* posix;
    const char* windows;
  } const cases[] = {
      {"Page.HTM", "page.htm", "PAGE.HTM"},
      {"log_0001.csv", "log_0001.csv", "LOG_0001.CSV"},
      {"\xc3\xa9t\xc3\xa9.htm", "\xc3\xa9t\xc3\xa9.htm", "\xc3\x89T\xc3\x89.HTM"},  // été
      {"\xcf\x83.txt", "\xcf\x83.txt", "\xce\xa3.TXT"},                             // σ
      {"\xe3\x81\x82.htm", "\xe3\x81\x82.htm", "\xe3\x81\x82.HTM"},                 // あ
      {"[_]~.txt", "[_]~.txt", "[_]~.TXT"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(folded_name(c.name), c.windows) << c.name;
#else
    EXPECT_EQ(folded_name(c.name), c.posix) << c.name;
#endif
  }
}

}  // namespace
