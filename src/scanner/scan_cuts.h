// For the scanner's tests: a page read in pieces may stop at any cut where the scan of what was
// read says it has settled. At every such cut, the result (and the page's charset) must be the
// whole page's, on every implementation; the whole page must be settled wherever its first line
// ended.
#ifndef MORIVANE_SCANNER_SCAN_CUTS_H_
#define MORIVANE_SCANNER_SCAN_CUTS_H_

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scanner/page_charset.h"
#include "scanner/page_scanner.h"
#include "scanner/page_scanner_paths.h"

inline void (*const k_cut_scans[])(const char*, std::size_t, scan_result&) = {
    scan_page_portable,
#if defined(MORIVANE_SCANNER_HAS_SSE2)
    scan_page_sse2,
#endif
};

// Every cut of a page up to 300 bytes; 32 random ones of a longer page.
inline testing::AssertionResult settles_like_the_whole(const std::string& page,
                                                       std::mt19937_64& rng) {
  static scan_result whole;
  static scan_result part;
  std::vector<std::size_t> cuts;
  if (page.size() <= 300) {
    for (std::size_t cut = 0; cut <= page.size(); ++cut) cuts.push_back(cut);
  } else {
    for (int i = 0; i < 32; ++i) cuts.push_back(rng() % (page.size() + 1));
  }
  const auto block = std::make_unique<char[]>(page.size() + 1);
  for (auto* scan : k_cut_scans) {
    std::memcpy(block.get(), page.data(), page.size());
    block[page.size()] = '\0';
    scan(block.get(), page.size(), whole);
    if (whole.line_found == 1 && whole.settled != 1) {
      return testing::AssertionFailure()
             << "a found line not settled on a page of " << page.size() << " bytes";
    }
    const bool utf8 = page_is_utf8(block.get(), page.size());
    for (const std::size_t cut : cuts) {
      // Exactly as a read in pieces leaves the buffer: the page's bytes up to the cut, a zero.
      std::memcpy(block.get(), page.data(), page.size());
      block[cut] = '\0';
      scan(block.get(), cut, part);
      if (part.settled == 0) continue;
      if (std::memcmp(&part, &whole, sizeof part) != 0) {
        return testing::AssertionFailure() << "settled at the cut " << cut << " of a page of "
                                           << page.size() << " bytes with another result";
      }
      if (page_is_utf8(block.get(), cut) != utf8) {
        return testing::AssertionFailure() << "settled at the cut " << cut << " of a page of "
                                           << page.size() << " bytes with another charset";
      }
    }
  }
  return testing::AssertionSuccess();
}

#endif  // MORIVANE_SCANNER_SCAN_CUTS_H_
