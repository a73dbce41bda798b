// Pages read ahead: a few worker threads open, read and scan the pages after the one being
// converted, so that a folder read cold from disk keeps several reads in flight. Only reading is
// done ahead; the log and the row files stay with the main thread, page after page in the order of
// the listing.
//
// Nothing a worker meets is final. A page it cannot open or read, a buffer it cannot get, a page
// larger than the window: it leaves that page to its turn and takes no page after it, and at the
// turn the main thread reads the page itself, alone, exactly as without read-ahead, so the run
// stops there, if it stops, as it always did. The window holds at most k_window_pages pages and
// k_window_bytes of buffers at once.
#ifndef MORIVANE_CONVERSION_READ_AHEAD_H_
#define MORIVANE_CONVERSION_READ_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/page_scanner.h"

inline constexpr std::size_t k_window_pages = 64;
inline constexpr std::uint64_t k_window_bytes = std::uint64_t{64} << 20;

// What reading a page gave: its scan, and whether its first line is to be converted from UTF-8.
struct page_reading {
  scan_result result;
  bool utf8_line;  // the page is UTF-8 and its first line holds a byte beyond ASCII
};

// Reads the page open as `page`, `size` bytes by its size, into `buffer` (size + 1 bytes) and scans
// it. It reads in pieces, a larger one each time, and stops as soon as the scan has settled, so a
// page whose anchors are near its start is read no further and the rest of its buffer is never
// touched. False on a read error.
bool read_and_scan(int page, char* buffer, std::uint64_t size, page_reading& reading);

// Starts the workers on `pages`, which must outlive the run. Without threads to be had the run
// goes on without read-ahead.
void start_read_ahead(const std::vector<std::string>& pages);

// The reading of page `index`, waiting for it if need be; nullptr when the page is left to its
// turn, which then reads it alone (nothing else of the window held). Pages are taken in order.
const page_reading* take_read_ahead(std::size_t index);

// Page `index` is converted: its place in the window goes to a page further on.
void done_with_read_ahead(std::size_t index);

// Ends the workers after the last page.
void stop_read_ahead();

#endif  // MORIVANE_CONVERSION_READ_AHEAD_H_
