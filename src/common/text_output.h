// Text formatting and text-mode writing. Every line feed the program writes, to a file or to a
// standard stream, goes out as CR LF. The program does this itself instead of leaving it to the C
// runtime, so the POSIX and the Windows builds write the same bytes.
#ifndef MORIVANE_COMMON_TEXT_OUTPUT_H_
#define MORIVANE_COMMON_TEXT_OUTPUT_H_

#include <cstdio>
#include <string>
#include <string_view>

// printf-style formatting into a string of any length.
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...);

// `text` with every LF replaced by CR LF.
std::string to_crlf(std::string_view text);

// Writes `text` in text mode; false when the stream reports an error.
bool write_text(std::FILE* stream, std::string_view text);

#endif  // MORIVANE_COMMON_TEXT_OUTPUT_H_
