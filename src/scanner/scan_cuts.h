// For the scanner's tests: a page read in pieces may stop at any cut where the scan of what was
// read says it is final. At every such cut, the result (and the page's charset) must be the
// whole page's, on every implementation; the whole page must be final wherever its first line
// ended.
#ifndef MORIVANE_SCANNER_SCAN_CUTS_H_
#define MORIVANE_SCANNER_SCAN_CUTS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scanner/page_charset.h"
#include "scanner/page_scanner.h"
#include "scanner/page_scanner_paths.h"
#include "scanner/read_pieces.h"

inline void (*const k_cut_scans[])(const char*, std::size_t, scan_result&) = {
    scan_page_portable,
#if defined(MORIVANE_SCANNER_HAS_SSE2)
    scan_page_sse2,
#endif
};

// Where the reader's pieces of a page of `size` bytes end before the page's end.
inline std::vector<std::size_t> read_piece_ends(std::size_t size) {
  std::vector<std::size_t> ends;
  for (std::uint64_t end = next_piece_end(0, size); end < size; end = next_piece_end(end, size)) {
    ends.push_back(static_cast<std::size_t>(end));
  }
  return ends;
}

// The page cut at each of `cuts` (each at most its size).
inline testing::AssertionResult settles_like_the_whole_at(const std::string& page,
                                                          const std::vector<std::size_t>& cuts) {
  static scan_result whole;
  static scan_result part;
  const auto block = std::make_unique_for_overwrite<char[]>(page.size() + 1);
  std::memcpy(block.get(), page.data(), page.size());
  block[page.size()] = '\0';
  const bool utf8 = page_is_utf8(block.get(), page.size());
  for (auto* scan : k_cut_scans) {
    scan(block.get(), page.size(), whole);
    if (whole.line_found == 1 && whole.is_final != 1) {
      return testing::AssertionFailure()
             << "a found line not final on a page of " << page.size() << " bytes";
    }
    for (const std::size_t cut : cuts) {
      // Exactly as a read in pieces leaves the buffer: the page's bytes up to the cut, a zero.
      const char kept = block[cut];
      block[cut] = '\0';
      scan(block.get(), cut, part);
      const bool same_charset = part.is_final == 0 || page_is_utf8(block.get(), cut) == utf8;
      block[cut] = kept;
      if (part.is_final == 0) continue;
      if (std::memcmp(&part, &whole, sizeof part) != 0) {
        return testing::AssertionFailure() << "final at the cut " << cut << " of a page of "
                                           << page.size() << " bytes with another result";
      }
      if (!same_charset) {
        return testing::AssertionFailure() << "final at the cut " << cut << " of a page of "
                                           << page.size() << " bytes with another charset";
      }
    }
  }
  return testing::AssertionSuccess();
}

// Every cut of a page up to 300 bytes. Of a longer one: every cut in its last 12 bytes, where a
// terminator at its end is cut short, the reader's piece ends, and 20 random cuts.
inline testing::AssertionResult settles_like_the_whole(const std::string& page,
                                                       std::mt19937_64& rng) {
  std::vector<std::size_t> cuts;
  if (page.size() <= 300) {
    for (std::size_t cut = 0; cut <= page.size(); ++cut) cuts.push_back(cut);
  } else {
    for (std::size_t cut = page.size() - 12; cut < page.size(); ++cut) cuts.push_back(cut);
    const std::vector<std::size_t> ends = read_piece_ends(page.size());
    cuts.insert(cuts.end(), ends.begin(), ends.end());
    for (int i = 0; i < 20; ++i) cuts.push_back(rng() % (page.size() + 1));
  }
  return settles_like_the_whole_at(page, cuts);
}

#endif  // MORIVANE_SCANNER_SCAN_CUTS_H_
