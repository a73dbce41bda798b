// The scanner benchmark: scan_page on 1 MiB buffers that make the scanner read every byte (each
// one a worst case for one part of the anchor search) and on typical pages, in bytes per second,
// beside memchr over the same bytes as the ceiling of a plain read.
//   build/native/bench/scanner_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "page_maker.h"
#include "scanner/page_scanner.h"
#include "scanner/page_scanner_paths.h"

namespace {

constexpr std::size_t k_buffer_size = 1 << 20;

std::string repeat_to_size(const std::string& unit) {
  std::string s;
  s.reserve(k_buffer_size + unit.size());
  while (s.size() < k_buffer_size) s += unit;
  s.resize(k_buffer_size);
  return s;
}

// One long run of digits: every position starts a digit run.
std::string digit_run() {
  std::string s(k_buffer_size, '0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('0' + i % 10);
  return s;
}

// Runs of 12 digits each followed by ".": a dot everywhere, one digit short of an image name.
std::string dots_after_12_digits() { return repeat_to_size("123456789012."); }

// "b" and "B" at every other byte and words that miss BLOCKQUOTE by one letter, most of them with
// the right first, second and last letter.
std::string b_and_near_misses() {
  static const char* const k_tokens[] = {
      "b",          "B",          "bB",         "bbbbbbbbbe", "blockquot ", "BLOCKQUOT>",
      "blockqoute", "BLOCKQUOXE", "blackquote", "bLoCkQuOt ", "b-quote--e", "Blockquotte",
      "BLOCKQUTOE", "blockquo e", " ",          "bl",         "BLOCK",      "quota"};
  std::uint64_t state = 3;
  std::string s;
  while (s.size() < k_buffer_size) s += k_tokens[random_below(state, std::size(k_tokens))];
  s.resize(k_buffer_size);
  return s;
}

// Two further worst cases for the exact tests behind the cheap ones: a near miss at every tenth
// byte that has the word's first, second, ninth and last letter, and a '.' behind every digit.
std::string near_miss_every_10_bytes() { return repeat_to_size("blockqoute"); }
std::string dot_after_every_digit() { return repeat_to_size("1."); }

// A first line that is nothing but line breaks, which are left out and so never fill it.
std::string line_breaks_in_the_line() { return "<blockquote>" + repeat_to_size("\r\n"); }

std::string shift_jis_text() {
  std::uint64_t state = 5;
  std::string s;
  append_japanese(s, state, k_buffer_size);
  s.resize(k_buffer_size);
  return s;
}

std::string ascii_text() {
  static const char* const k_words[] = {
      "the",    "quick",  "brown", "fox", "jumps", "over", "lazy",  "dog",    "about",
      "number", "before", "table", "big", "web",   "page", "saved", "thread", "reply",
      "image",  "link",   "to",    "of",  "and",   "in",   "a",     "block",  "quote"};
  std::uint64_t state = 11;
  std::string s;
  while (s.size() < k_buffer_size) {
    s += k_words[random_below(state, std::size(k_words))];
    switch (random_below(state, 12)) {
      case 0:
        s += ". ";
        break;
      case 1:
        s += ", ";
        break;
      case 2:
        s += "\n";
        break;
      case 3:
        s += " " + random_digits(state, 1 + random_below(state, 4)) + " ";
        break;
      default:
        s += " ";
        break;
    }
  }
  s.resize(k_buffer_size);
  return s;
}

std::string thread_page() { return make_thread_page(1, 50000); }
std::string plain_page() { return make_plain_page(2, 50000); }

struct bench_case {
  const char* name;
  std::string (*make)();
  bool whole;  // the scanner must read the whole buffer
};

const bench_case k_cases[] = {
    {"digit_run", digit_run, true},
    {"dots_after_12_digits", dots_after_12_digits, true},
    {"b_and_near_misses", b_and_near_misses, true},
    {"shift_jis_text", shift_jis_text, true},
    {"ascii_text", ascii_text, true},
    {"near_miss_every_10_bytes", near_miss_every_10_bytes, true},
    {"dot_after_every_digit", dot_after_every_digit, true},
    {"line_breaks_in_the_line", line_breaks_in_the_line, false},
    {"thread_page_50k", thread_page, false},
    {"plain_page_50k", plain_page, true},
};

// A byte in no buffer (checked in main), so that memchr reads each to its end.
constexpr char k_absent = '\x01';

void run_scan(benchmark::State& state, const std::string* bytes,
              void (*scan)(const char*, std::size_t, scan_result&)) {
  static scan_result result;
  while (state.KeepRunning()) {
    scan(bytes->c_str(), bytes->size(), result);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

void run_memchr(benchmark::State& state, const std::string* bytes) {
  const char* const data = bytes->data();
  const std::size_t size = bytes->size();
  while (state.KeepRunning()) benchmark::DoNotOptimize(std::memchr(data, k_absent, size));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

}  // namespace

int main(int argc, char** argv) {
  static std::vector<std::string> buffers;
  buffers.reserve(std::size(k_cases));
  for (const bench_case& c : k_cases) {
    buffers.push_back(c.make());
    // A buffer meant to be read whole must hold no anchor, or the scanner would stop early and
    // the figure would flatter it.
    if (c.whole && has_anchor(buffers.back())) {
      std::fprintf(stderr, "scanner_bench: %s holds an anchor\n", c.name);
      return 1;
    }
    if (std::memchr(buffers.back().data(), k_absent, buffers.back().size()) != nullptr) {
      std::fprintf(stderr, "scanner_bench: %s holds the byte memchr looks for\n", c.name);
      return 1;
    }
  }
  for (std::size_t i = 0; i < std::size(k_cases); ++i) {
    const std::string name = k_cases[i].name;
    const std::string* bytes = &buffers[i];
    benchmark::RegisterBenchmark(("scan_page/" + name).c_str(), run_scan, bytes, scan_page);
    benchmark::RegisterBenchmark(("scan_page_portable/" + name).c_str(), run_scan, bytes,
                                 scan_page_portable);
    benchmark::RegisterBenchmark(("memchr/" + name).c_str(), run_memchr, bytes);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
