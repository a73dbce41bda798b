// The page scanner: finds a saved thread page's image name and the first line of its opening
// comment by matching bytes, without parsing HTML. It reads only the bytes it is given, allocates
// nothing and cannot fail.
#ifndef MORIVANE_SCANNER_PAGE_SCANNER_H_
#define MORIVANE_SCANNER_PAGE_SCANNER_H_

#include <cstddef>

// The longest first line kept, in bytes; the buffer holds one more for the terminating zero.
inline constexpr std::size_t k_first_line_limit = 10239;

struct scan_result {
  char image_name[32];                      // 13 digits and a zero, or empty
  char first_line[k_first_line_limit + 1];  // always zero-terminated
  int image_found;                          // 1 when an image name was taken
  int line_found;                           // 1 when the first line ended at a terminator
  // 1 when the scan finished inside the bytes it was given: every page that begins with them gives
  // this same result, so a page read in pieces need not be read further.
  int is_final;
};

// True when the n bytes at `at` equal those of `pattern`, ASCII letters compared without regard to
// case. A zero byte on either side before n bytes have matched means no match.
bool match_ci(const char* at, const char* pattern, std::size_t n);

// The number of consecutive ASCII digits at `at`, counting at most `limit`.
std::size_t count_digits(const char* at, std::size_t limit);

// Scans `size` bytes at `data`; data[size] must be a zero byte.
void scan_page(const char* data, std::size_t size, scan_result& result);

#endif  // MORIVANE_SCANNER_PAGE_SCANNER_H_
