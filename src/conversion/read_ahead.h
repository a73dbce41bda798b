// Pages read ahead: a few worker threads open, read and scan the pages after the one being
// converted, so that a folder read cold from disk keeps several reads in flight. Only reading is
// done ahead; the log and the row files stay with the main thread, page after page in the order of
// the listing.
//
// Nothing a worker meets is final. A page it cannot open or read, a buffer it cannot get, a page
// larger than the window: it defers that page (leaves it for the main thread to read) and takes no
// page after it, and at its turn the main thread reads the page itself, alone, exactly as without
// read-ahead, so the run stops there, if it stops, as it always did. The window holds at most
// k_window_pages pages and k_window_bytes of buffers at once.
//
// A worker allocates the buffer it reads a page into, and what decoding an archive (a page saved as
// one MHTML file) takes: its index and the HTML part it collects and decodes; an archive's buffer
// is one read piece, whatever its size. It frees it all before it hands the page over; only the
// page's scan stays in the window. An allocator such as glibc's would give each worker an arena of
// its own, tens of megabytes of address space that a run under an address-space limit would miss
// at random: the POSIX platform keeps every thread on one arena, and a failure on a worker defers
// the page.
#ifndef MORIVANE_CONVERSION_READ_AHEAD_H_
#define MORIVANE_CONVERSION_READ_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading/page_access.h"
#include "reading/read_page.h"

inline constexpr std::size_t k_window_pages = 64;
inline constexpr std::uint64_t k_window_bytes = std::uint64_t{64} << 20;

// What the main thread does at a page's turn.
enum class page_source {
  prefetched,  // the page was read ahead: its reading is there
  read_now,    // the page was deferred: read it now; nothing of the window is held
};

struct taken_page {
  page_source kind;
  const page_reading* reading;  // when prefetched, until done(); otherwise nullptr
};

// The workers for this machine: as many as it has cores, 4 at least and 8 at most.
unsigned read_ahead_workers();

struct read_ahead_limits {
  std::size_t pages = k_window_pages;
  std::uint64_t bytes = k_window_bytes;
  unsigned workers = read_ahead_workers();  // none: every page is read at its turn
};

struct window;

// The read-ahead of one run. Made, it starts its workers on `pages`, which must outlive it; gone,
// at the run's end or at an early one, it ends and joins them. A fatal stop ends the process
// without it going: the workers then wait or read on, and touch nothing of what exit takes down.
// Without threads to be had the run goes on with fewer workers, or none.
class read_ahead {
 public:
  read_ahead(const std::vector<std::string>& pages, page_access& access,
             read_ahead_limits limits = {});
  ~read_ahead();
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  // Page `index`'s turn, waiting for its reading if need be. Pages are taken in order, each once,
  // and each is done with before the next is taken.
  taken_page take(std::size_t index);

  // Page `index` is converted: its place in the window goes to a page further on.
  void done(std::size_t index);

 private:
  std::unique_ptr<window> window_;
};

#endif  // MORIVANE_CONVERSION_READ_AHEAD_H_
