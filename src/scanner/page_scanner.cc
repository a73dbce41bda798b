// The page scanner. One forward walk over the page in four phases: the first anchor (a 13-digit
// image name or the word BLOCKQUOTE), the BLOCKQUOTE tag, the end of that tag, and the copy of the
// first comment line up to <BR> or </BLOCKQUOTE>.
//
// The result is defined position by position, but almost no position can be an anchor, so the
// walk tests many bytes at once and looks closely only at candidates:
// - An image anchor at k is exactly "bytes k to k+12 are digits and byte k+13 is '.'" (a '.' ends
//   the run, so the count of 13 is implied), so it is found from its '.': a '.' at p with 13 digits
//   before it is the anchor at p - 13. The earliest anchor is still the first candidate in byte
//   order, because no tag can start inside the 13 digits.
// - The word can start only at a "b" or "B" with an "e" or "E" nine bytes on; only where such a
//   pair turns up are the eight letters between compared.
// - The tag search after an image name is the word test alone, the end of the tag is memchr.
// - The first line is copied run by run between the bytes that need a decision ('<', CR, LF).
// The candidate searches come in two versions that share everything else. The portable one finds
// each kind of candidate with memchr, which every C library makes fast, and tests them in byte
// order (measured in bench/: faster than testing 64-bit words on typical pages, and simpler); it
// copies the first line 64 bits at a time. The SSE2 one, where the compiler targets SSE2, tests 16
// bytes at once, which alone keeps pages dense with candidates fast. Neither reads beyond the
// page's terminating zero: a wide load is made only where it ends at the terminator at the latest,
// and the rest is tested byte by byte.
#include "scanner/page_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "scanner/page_scanner_paths.h"
#include "text/ascii.h"

#if defined(MORIVANE_SCANNER_HAS_SSE2)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t k_image_digits = 13;
constexpr std::size_t k_word_size = 10;  // BLOCKQUOTE

std::uint64_t load_word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The word BLOCKQUOTE at `at`, in any case; at[9] must be readable (the terminator at the latest).
// Every byte of "lockquot" is a letter, so OR 0x20 folds case in all eight at once and turns no
// other byte into a letter.
bool is_word_at(const char* at) {
  constexpr char k_middle[] = "lockquot";
  constexpr std::uint64_t k_fold = 0x2020202020202020ULL;
  return (at[0] | 0x20) == 'b' && (at[9] | 0x20) == 'e' &&
         (load_word(at + 1) | k_fold) == load_word(k_middle);
}

// 13 digits right before the '.' at p, so that an image name starts at p - 13. A run longer than
// 13 gives its last 13 digits, as the count at each earlier position would exceed 13.
bool is_image_end(const char* data, std::size_t p) {
  return data[p] == '.' && p >= k_image_digits &&
         count_digits(data + p - k_image_digits, k_image_digits) == k_image_digits;
}

bool is_line_end(const char* at) {
  return match_ci(at, "<BR>", 4) || match_ci(at, "</BLOCKQUOTE>", 13);
}

// Whether a '<' copied at positions from to to - 1 may yet begin a terminator: the bytes from it to
// the end of what was read (`size`) are the start of <BR> or </BLOCKQUOTE>, so bytes not read could
// complete it. Only the last 12 bytes read can hold such a '<'; every earlier one was tested whole.
bool line_end_may_follow(const char* data, std::size_t from, std::size_t to, std::size_t size) {
  constexpr std::size_t k_longest = 13;  // </BLOCKQUOTE>
  for (std::size_t p = std::max(from, size - std::min(size, k_longest - 1)); p < to; ++p) {
    const std::size_t left = size - p;
    if (data[p] == '<' && ((left < 4 && match_ci(data + p, "<BR>", left)) ||
                           match_ci(data + p, "</BLOCKQUOTE>", left)))
      return true;
  }
  return false;
}

struct anchor {
  std::size_t at;  // the anchor's position, or the page's size when there is none
  bool image;
};

std::size_t find_line_stop_bytewise(const char* data, std::size_t p, std::size_t end) {
  while (p < end && data[p] != '<' && data[p] != '\r' && data[p] != '\n') ++p;
  return p;
}

std::size_t skip_line_breaks_bytewise(const char* data, std::size_t p, std::size_t end) {
  while (p < end && (data[p] == '\r' || data[p] == '\n')) ++p;
  return p;
}

// --- Portable, for the first line: eight bytes at a time in a 64-bit word. A lane mask has the
// high bit of each byte lane set where the lane passes a test; lanes of words loaded at different
// offsets line up by memory order, so the masks combine the same way on either byte order.

constexpr std::uint64_t k_ones = 0x0101010101010101ULL;
constexpr std::uint64_t k_low_bits = 0x7f7f7f7f7f7f7f7fULL;

constexpr std::uint64_t repeated(char c) { return k_ones * static_cast<unsigned char>(c); }

// Lanes of `word` equal to c, exact in every lane: no carry crosses a lane.
std::uint64_t equal_lanes(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ repeated(c);
  return ~(((x & k_low_bits) + k_low_bits) | x) & ~k_low_bits;
}

// The loops read 8 bytes at p, so they stop where p + 8 would pass `end`.
std::size_t find_line_stop_portable(const char* data, std::size_t p, std::size_t end) {
  for (; p + 8 <= end; p += 8) {
    const std::uint64_t word = load_word(data + p);
    if ((equal_lanes(word, '<') | equal_lanes(word, '\r') | equal_lanes(word, '\n')) != 0) break;
  }
  return find_line_stop_bytewise(data, p, end);
}

std::size_t skip_line_breaks_portable(const char* data, std::size_t p, std::size_t end) {
  for (; p + 8 <= end; p += 8) {
    const std::uint64_t word = load_word(data + p);
    if ((equal_lanes(word, '\r') | equal_lanes(word, '\n')) != ~k_low_bits) break;
  }
  return skip_line_breaks_bytewise(data, p, end);
}

// --- memchr: each kind of candidate byte found by the C library's memchr, which every platform
// makes fast for the rare byte, then the exact test at each in byte order.

// The next position at or after p, before end, that holds c; end when none does.
std::size_t next_byte(const char* data, std::size_t p, std::size_t end, char c) {
  if (p >= end) return end;
  const void* found = std::memchr(data + p, c, end - p);
  return found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

// The candidates '.', 'b' and 'B' in byte order, each tested exactly where it stands.
anchor find_anchor_memchr(const char* data, std::size_t size) {
  std::size_t dot = next_byte(data, 0, size, '.');
  std::size_t lower = next_byte(data, 0, size, 'b');
  std::size_t upper = next_byte(data, 0, size, 'B');
  for (;;) {
    const std::size_t p = std::min({dot, lower, upper});
    if (p == size) return {size, false};
    if (p == dot) {
      if (is_image_end(data, p)) return {p - k_image_digits, true};
      dot = next_byte(data, p + 1, size, '.');
    } else {
      if (p + k_word_size <= size && is_word_at(data + p)) return {p, false};
      if (p == lower) {
        lower = next_byte(data, p + 1, size, 'b');
      } else {
        upper = next_byte(data, p + 1, size, 'B');
      }
    }
  }
}

std::size_t find_word_memchr(const char* data, std::size_t size, std::size_t p) {
  std::size_t lower = next_byte(data, p, size, 'b');
  std::size_t upper = next_byte(data, p, size, 'B');
  for (;;) {
    const std::size_t q = std::min(lower, upper);
    if (q == size) return size;
    if (q + k_word_size <= size && is_word_at(data + q)) return q;
    if (q == lower) {
      lower = next_byte(data, q + 1, size, 'b');
    } else {
      upper = next_byte(data, q + 1, size, 'B');
    }
  }
}

// The four phases, the same for both versions of the wide tests.
template <anchor (*find_anchor)(const char*, std::size_t),
          std::size_t (*find_word)(const char*, std::size_t, std::size_t),
          std::size_t (*find_line_stop)(const char*, std::size_t, std::size_t),
          std::size_t (*skip_line_breaks)(const char*, std::size_t, std::size_t)>
void scan_with(const char* data, std::size_t size, scan_result& result) {
  std::memset(&result, 0, sizeof result);

  // 1. The first anchor. (An image anchor needs 14 bytes and the word 10, so both stand before
  // size - 2: no position the search leaves out could hold one.)
  const anchor first = find_anchor(data, size);
  if (first.at == size) return;  // no BLOCKQUOTE anywhere, so no first line either
  if (first.image) {
    std::memcpy(result.image_name, data + first.at, k_image_digits);
    result.image_found = 1;
  }

  // 2. The tag, from the anchor on (after an image anchor, from the name's first digit).
  std::size_t k = first.image ? find_word(data, size, first.at) : first.at;

  // 3. Behind the first '>' at or after the word.
  const void* bracket = std::memchr(data + k, '>', size - k);
  k = bracket == nullptr ? size
                         : static_cast<std::size_t>(static_cast<const char*>(bracket) - data) + 1;

  // 4. The first line, a run at a time. The limit is tested before the terminator: a full line
  // ends there even with <BR> right behind it.
  const std::size_t line_start = k;
  std::size_t i = 0;
  while (k < size && i < k_first_line_limit) {
    const std::size_t end = std::min(size, k + (k_first_line_limit - i));
    const std::size_t stop = find_line_stop(data, k, end);
    std::memcpy(result.first_line + i, data + k, stop - k);  // zero bytes included
    i += stop - k;
    k = stop;
    if (k == end) break;  // the page ended or the line is full
    if (data[k] == '<') {
      if (is_line_end(data + k)) {
        result.first_line[i] = '\0';
        result.line_found = 1;
        result.is_final = 1;
        return;
      }
      result.first_line[i++] = '<';
      ++k;
    } else {
      // CR and LF are left out; they often come in runs, and they count nothing towards the limit.
      k = skip_line_breaks(data, k, size);
    }
  }
  // A full line with bytes still to come is final, unless a '<' it copied was cut off by the end
  // of what was read: the whole page may hold a terminator there, and the line would end before.
  result.is_final = k < size && !line_end_may_follow(data, line_start, k, size) ? 1 : 0;
}

// --- SSE2: sixteen bytes at a time.

#if defined(MORIVANE_SCANNER_HAS_SSE2)

// The tests byte by byte, at positions p to end - 1: for the candidates of a wide test and for the
// part of a page too short for a wide load.
anchor find_anchor_bytewise(const char* data, std::size_t size, std::size_t p, std::size_t end) {
  for (; p < end; ++p) {
    if (is_image_end(data, p)) return {p - k_image_digits, true};
    if (p + k_word_size <= size && is_word_at(data + p)) return {p, false};
  }
  return {size, false};
}

std::size_t find_word_bytewise(const char* data, std::size_t size, std::size_t p) {
  for (; p + k_word_size <= size; ++p) {
    if (is_word_at(data + p)) return p;
  }
  return size;
}

__m128i load_16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

unsigned lanes_equal(__m128i bytes, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

__m128i fold_case_16(__m128i bytes) { return _mm_or_si128(bytes, _mm_set1_epi8(0x20)); }

__m128i letters_16(const char* at, char lower) {
  return _mm_cmpeq_epi8(fold_case_16(load_16(at)), _mm_set1_epi8(lower));
}

// Lanes j where the word may start at at + j: "b"/"B" there and "e"/"E" nine bytes on. Cheap, and
// in most text nearly always empty.
unsigned word_candidates_16(const char* at) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(letters_16(at, 'b'), letters_16(at + 9, 'e'))));
}

// Of the lanes in `candidates`, those where the eight letters between follow as well: exact and
// without a branch, so that text full of near misses costs no more than text with one. (inline:
// GCC would otherwise leave this and image_lanes out of line, a call in the hot loop.)
inline unsigned word_starts_16(const char* at, unsigned candidates) {
  const __m128i front =
      _mm_and_si128(_mm_and_si128(letters_16(at + 1, 'l'), letters_16(at + 2, 'o')),
                    _mm_and_si128(letters_16(at + 3, 'c'), letters_16(at + 4, 'k')));
  const __m128i back =
      _mm_and_si128(_mm_and_si128(letters_16(at + 5, 'q'), letters_16(at + 6, 'u')),
                    _mm_and_si128(letters_16(at + 7, 'o'), letters_16(at + 8, 't')));
  return candidates & static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(front, back)));
}

// Lanes holding a digit: adding 0x50 moves '0'..'9' to the ten lowest signed byte values.
unsigned digit_lanes(__m128i bytes) {
  const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(0x50));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x8a)))));
}

// Of the lanes in `dots`, those with 13 digits before them. Bit 16 + j of `digits` says whether
// byte p + j is a digit, bits 0 to 15 the same for the 16 bytes before p; a bit of `runs` is set
// where it and the 12 bits below it are all set, so bit 15 + j of `runs` covers the 13 bytes
// before p + j. Each byte's digit test is done once, whatever the length of its run.
inline unsigned image_lanes(const char* data, std::size_t p, unsigned digits_here, unsigned dots) {
  const unsigned before = p >= 16 ? digit_lanes(load_16(data + p - 16)) : 0;
  const std::uint32_t digits = before | digits_here << 16;
  const std::uint32_t two = digits & (digits << 1);
  const std::uint32_t four = two & (two << 2);
  const std::uint32_t eight = four & (four << 4);
  const std::uint32_t runs = eight & (four << 8) & (digits << 12);
  return dots & (runs >> 15);
}

// The loops read 16 bytes at p to p + 9, so they stop where p + 24 would pass the terminator.
constexpr std::size_t k_wide_reach = 24;

anchor find_anchor_sse2(const char* data, std::size_t size) {
  std::size_t p = 0;
  for (; p + k_wide_reach <= size; p += 16) {
    // The cheap tests first: a '.' right behind a digit, a "b" with an "e" nine bytes on.
    const __m128i bytes = load_16(data + p);
    const unsigned digits = digit_lanes(bytes);
    unsigned dots = lanes_equal(bytes, '.') & (digits << 1 | 1);
    unsigned words = word_candidates_16(data + p);
    if ((dots | words) == 0) continue;
    if (dots != 0) dots = image_lanes(data, p, digits, dots);
    if (words != 0) words = word_starts_16(data + p, words);
    const unsigned found = dots | words;
    if (found != 0) {
      const auto j = static_cast<unsigned>(std::countr_zero(found));
      if ((dots >> j & 1) != 0) return {p + j - k_image_digits, true};
      return {p + j, false};
    }
  }
  return find_anchor_bytewise(data, size, p, size);
}

std::size_t find_word_sse2(const char* data, std::size_t size, std::size_t p) {
  for (; p + k_wide_reach <= size; p += 16) {
    const unsigned candidates = word_candidates_16(data + p);
    if (candidates == 0) continue;
    const unsigned words = word_starts_16(data + p, candidates);
    if (words != 0) return p + static_cast<unsigned>(std::countr_zero(words));
  }
  return find_word_bytewise(data, size, p);
}

std::size_t find_line_stop_sse2(const char* data, std::size_t p, std::size_t end) {
  for (; p + 16 <= end; p += 16) {
    const __m128i bytes = load_16(data + p);
    const unsigned stops =
        lanes_equal(bytes, '<') | lanes_equal(bytes, '\r') | lanes_equal(bytes, '\n');
    if (stops != 0) return p + static_cast<unsigned>(std::countr_zero(stops));
  }
  return find_line_stop_bytewise(data, p, end);
}

std::size_t skip_line_breaks_sse2(const char* data, std::size_t p, std::size_t end) {
  for (; p + 16 <= end; p += 16) {
    const __m128i bytes = load_16(data + p);
    const unsigned others = ~(lanes_equal(bytes, '\r') | lanes_equal(bytes, '\n')) & 0xffffU;
    if (others != 0) return p + static_cast<unsigned>(std::countr_zero(others));
  }
  return skip_line_breaks_bytewise(data, p, end);
}

#endif  // MORIVANE_SCANNER_HAS_SSE2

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
  while (n < limit && is_digit(at[n])) ++n;
  return n;
}

void scan_page_portable(const char* data, std::size_t size, scan_result& result) {
  scan_with<find_anchor_memchr, find_word_memchr, find_line_stop_portable,
            skip_line_breaks_portable>(data, size, result);
}

#if defined(MORIVANE_SCANNER_HAS_SSE2)
void scan_page_sse2(const char* data, std::size_t size, scan_result& result) {
  scan_with<find_anchor_sse2, find_word_sse2, find_line_stop_sse2, skip_line_breaks_sse2>(
      data, size, result);
}
#endif

void scan_page(const char* data, std::size_t size, scan_result& result) {
#if defined(MORIVANE_SCANNER_HAS_SSE2)
  scan_page_sse2(data, size, result);
#else
  scan_page_portable(data, size, result);
#endif
}
