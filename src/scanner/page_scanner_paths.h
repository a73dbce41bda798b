// The scanner's two implementations, open to its tests and its benchmark: one in portable C++ that
// finds candidates with memchr, and one with SSE2 that tests sixteen bytes at a time. scan_page
// calls the SSE2 one wherever the compiler targets SSE2 (every x86-64 build) and the portable one
// elsewhere; both give the same results on every input, which the tests check on each.
#ifndef MORIVANE_SCANNER_PAGE_SCANNER_PATHS_H_
#define MORIVANE_SCANNER_PAGE_SCANNER_PATHS_H_

#include <cstddef>

#include "scanner/page_scanner.h"

void scan_page_portable(const char* data, std::size_t size, scan_result& result);

#if defined(__SSE2__)
#define MORIVANE_SCANNER_HAS_SSE2 1
void scan_page_sse2(const char* data, std::size_t size, scan_result& result);
#endif

#endif  // MORIVANE_SCANNER_PAGE_SCANNER_PATHS_H_
