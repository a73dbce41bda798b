// The tests' one way to make expected bytes from readable UTF-8: glibc's iconv, independent of the
// program's own compiled texts and of its converters.
#ifndef MORIVANE_TESTS_ICONV_TEXT_H_
#define MORIVANE_TESTS_ICONV_TEXT_H_

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

// `text` converted from the codeset `from` to `to`; a failure is a test failure.
inline std::string iconv_text(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert from " << from << " to " << to;
    return {};
  }
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  const bool ok = iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) ADD_FAILURE() << "cannot convert " << text;
  out.resize(out.size() - out_left);
  return out;
}

#endif  // MORIVANE_TESTS_ICONV_TEXT_H_
