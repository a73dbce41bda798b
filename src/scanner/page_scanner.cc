// The page scanner. One forward walk over the page in four phases: the first anchor (a 13-digit
// image name or the word BLOCKQUOTE), the BLOCKQUOTE tag, the end of that tag, and the copy of the
// first comment line up to <BR> or </BLOCKQUOTE>.
#include "scanner/page_scanner.h"

#include <cstring>

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::size_t k_image_digits = 13;
// Counting stops here: a run longer than 13 digits only has to be told apart from exactly 13.
constexpr std::size_t k_digit_count_limit = 15;

bool is_image_anchor(const char* at) {
  return count_digits(at, k_digit_count_limit) == k_image_digits && at[k_image_digits] == '.';
}

bool is_tag(const char* at) { return match_ci(at, "BLOCKQUOTE", 10); }

bool is_line_end(const char* at) {
  return match_ci(at, "<BR>", 4) || match_ci(at, "</BLOCKQUOTE>", 13);
}

}  // namespace

bool match_ci(const char* at, const char* pattern, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i] == '\0' || pattern[i] == '\0') return false;
    if (lower_ascii(at[i]) != lower_ascii(pattern[i])) return false;
  }
  return true;
}

std::size_t count_digits(const char* at, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && at[n] >= '0' && at[n] <= '9') ++n;
  return n;
}

void scan_page(const char* data, std::size_t size, scan_result& result) {
  std::memset(&result, 0, sizeof result);
  std::size_t k = 0;

  // The anchor search looks no further than size - 3: the digit test reads ahead, and the
  // terminating zero stops every read that would run past the page.
  bool anchored = false;
  for (; size > 2 && k < size - 2; ++k) {
    if (is_image_anchor(data + k)) {
      std::memcpy(result.image_name, data + k, k_image_digits);
      result.image_found = 1;
      anchored = true;
      break;
    }
    if (is_tag(data + k)) {
      anchored = true;
      break;
    }
  }
  if (!anchored) return;  // no BLOCKQUOTE anywhere, so no first line either

  while (k < size && !is_tag(data + k)) ++k;
  while (k < size && data[k++] != '>') {
  }

  std::size_t i = 0;
  for (; k < size && i < k_first_line_limit; ++k) {
    if (is_line_end(data + k)) {
      result.first_line[i] = '\0';
      result.line_found = 1;
      return;
    }
    if (data[k] != '\r' && data[k] != '\n') result.first_line[i++] = data[k];
  }
}
