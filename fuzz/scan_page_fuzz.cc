// Fuzz target for the page scanner. Every input is a page; the scanner's result must keep its
// invariants and agree, byte for byte, with a reference model written here from the rules (each
// item as "the first occurrence of ..." over the whole page, not as one walk). Any broken check
// aborts, which libFuzzer reports as a crash.
//
// The page is scanned in a heap block of exactly size + 1 bytes, so AddressSanitizer catches a read
// past the terminating zero, and once more with tempting bytes behind that zero, which must not
// change the result. scan_page takes the SSE2 path on x86-64; the portable path, which other
// machines take, is scanned the same way and must agree with it. A result that says it is final
// must stay the same with more bytes behind the page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "scanner/page_scanner.h"
#include "scanner/page_scanner_paths.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "scan_page: %s\n", what);
  std::abort();
}

// Digits, dots, the word and both terminators: what a scanner that reads past data[size] would
// pick up.
constexpr std::string_view k_tempting_tail =
    ".1234567890123.BLOCKQUOTE>x<br>blockquote>>y</BLOCKQUOTE><BR>9876543210987.";

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `word` stands at `at`, letters compared without regard to case; bounded by the page.
bool word_at(std::string_view page, std::size_t at, std::string_view word) {
  if (at > page.size() || page.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower_ascii(page[at + i]) != lower_ascii(word[i])) return false;
  }
  return true;
}

// True when the page's bytes from `at` to its end are the start of `word`, cut short by the end.
bool word_cut_at_end(std::string_view page, std::size_t at, std::string_view word) {
  const std::size_t left = page.size() - at;
  return left < word.size() && word_at(page, at, word.substr(0, left));
}

std::size_t find_word(std::string_view page, std::size_t from, std::string_view word) {
  for (std::size_t at = from; at < page.size(); ++at) {
    if (word_at(page, at, word)) return at;
  }
  return std::string_view::npos;
}

// 13 digits followed by a dot; the byte before the digits does not matter, so of a longer run the
// last 13 are the first position that qualifies.
bool image_name_at(std::string_view page, std::size_t at) {
  if (page.size() - at < 14) return false;
  for (std::size_t i = 0; i < 13; ++i) {
    if (!is_digit(page[at + i])) return false;
  }
  return page[at + 13] == '.';
}

// The reference: the first image name before the first BLOCKQUOTE; the first line from behind the
// first ">" after that word to the first terminator, CR and LF left out, at most 10239 bytes, the
// limit tested before the terminator.
void reference_scan(std::string_view page, scan_result& result) {
  std::memset(&result, 0, sizeof result);
  const std::size_t tag = find_word(page, 0, "BLOCKQUOTE");
  const std::size_t image_end = tag == std::string_view::npos ? page.size() : tag;
  for (std::size_t at = 0; at < image_end; ++at) {
    if (image_name_at(page, at)) {
      page.copy(result.image_name, 13, at);
      result.image_found = 1;
      break;
    }
  }
  if (tag == std::string_view::npos) return;

  const std::size_t bracket = page.find('>', tag);
  std::size_t at = bracket == std::string_view::npos ? page.size() : bracket + 1;
  const std::size_t line_start = at;
  std::size_t copied = 0;
  for (; at < page.size() && copied < k_first_line_limit; ++at) {
    if (word_at(page, at, "<BR>") || word_at(page, at, "</BLOCKQUOTE>")) {
      result.line_found = 1;
      result.is_final = 1;
      return;
    }
    if (page[at] != '\r' && page[at] != '\n') result.first_line[copied++] = page[at];
  }
  // A full line with bytes still behind it: none of them can change it, unless a terminator cut
  // short by the page's end starts at a byte it copied, which more bytes could complete.
  bool completable = false;
  for (std::size_t p = line_start; p < at; ++p) {
    completable = completable || word_cut_at_end(page, p, "<BR>") ||
                  word_cut_at_end(page, p, "</BLOCKQUOTE>");
  }
  result.is_final = at < page.size() && !completable ? 1 : 0;
}

// Copies the page into a fresh block of size + 1 + tail bytes: the page, its zero, then `tail`.
char* page_block(std::string_view page, std::string_view tail) {
  auto* block = static_cast<char*>(std::malloc(page.size() + 1 + tail.size()));
  check(block != nullptr, "out of memory");
  std::copy(page.begin(), page.end(), block);
  block[page.size()] = '\0';
  std::copy(tail.begin(), tail.end(), block + page.size() + 1);
  return block;
}

bool same(const scan_result& a, const scan_result& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check_invariants(std::string_view page, const scan_result& result) {
  check(result.image_found == 0 || result.image_found == 1, "image_found is neither 0 nor 1");
  check(result.line_found == 0 || result.line_found == 1, "line_found is neither 0 nor 1");

  const std::string_view image(result.image_name, sizeof result.image_name);
  const bool image_all_zero = image.find_first_not_of('\0') == std::string_view::npos;
  if (result.image_found == 0) {
    check(image_all_zero, "image name without image_found");
  } else {
    check(std::all_of(image.begin(), image.begin() + 13, is_digit) &&
              image.find_first_not_of('\0', 13) == std::string_view::npos,
          "image name is not 13 digits and zeros");
    // The digits and a dot stand in the page before any BLOCKQUOTE.
    const std::size_t found = page.find(std::string(image.substr(0, 13)) + ".");
    check(found != std::string_view::npos, "image name not in the page followed by a dot");
    check(find_word(page.substr(0, found), 0, "BLOCKQUOTE") == std::string_view::npos,
          "image name taken after a BLOCKQUOTE");
  }

  // Whole-buffer checks through memchr and memcmp: a byte loop over ten kilobytes, traced for
  // coverage, would slow every run down several times.
  static const scan_result k_zeros{};
  const char* line = result.first_line;
  check(line[k_first_line_limit] == '\0', "first line not zero-terminated within 10239 bytes");
  check(std::memchr(line, '\r', sizeof result.first_line) == nullptr &&
            std::memchr(line, '\n', sizeof result.first_line) == nullptr,
        "CR or LF in the first line");
  if (result.line_found == 1 ||
      std::memcmp(line, k_zeros.first_line, sizeof k_zeros.first_line) != 0) {
    check(find_word(page, 0, "BLOCKQUOTE") != std::string_view::npos,
          "a first line from a page without BLOCKQUOTE");
  }
}

// Ten kilobytes each: kept off the stack.
scan_result g_result;
scan_result g_with_tail;
scan_result g_portable;
scan_result g_reference;
scan_result g_continued;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);

  char* exact = page_block(page, "");
  scan_page(exact, size, g_result);
  std::free(exact);
  check_invariants(page, g_result);

  char* tempting = page_block(page, k_tempting_tail);
  scan_page(tempting, size, g_with_tail);
  std::free(tempting);
  check(same(g_result, g_with_tail), "bytes behind the terminating zero changed the result");

  char* portable = page_block(page, "");
  scan_page_portable(portable, size, g_portable);
  std::free(portable);
  check(same(g_result, g_portable), "the portable path differs from scan_page");

  reference_scan(page, g_reference);
  check(same(g_result, g_reference), "result differs from the reference model");

  // A final result is the result of every page that begins with these bytes: the tempting
  // tail behind it, or the rest of a terminator that its last bytes begin.
  if (g_result.is_final != 0) {
    std::string tails[3] = {std::string(k_tempting_tail)};
    std::size_t count = 1;
    for (const std::string_view terminator : {"<BR>", "</BLOCKQUOTE>"}) {
      for (std::size_t left = 1; left < terminator.size() && left <= size; ++left) {
        if (word_cut_at_end(page, size - left, terminator)) {
          tails[count++] = std::string(terminator.substr(left));
          break;
        }
      }
    }
    for (std::size_t t = 0; t < count; ++t) {
      const std::string longer = std::string(page) + tails[t];
      char* continued = page_block(longer, "");
      scan_page(continued, longer.size(), g_continued);
      std::free(continued);
      check(same(g_result, g_continued), "bytes after a final scan changed the result");
    }
  }
  return 0;
}
