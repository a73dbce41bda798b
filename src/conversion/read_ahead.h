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
// The main thread allocates and releases every buffer the workers read into. An allocator such as
// glibc's would otherwise give each worker an arena of its own, tens of megabytes of address space
// that a run under an address-space limit would miss at random. A worker allocates only to decode
// an archive (a page saved as one MHTML file), and frees it all before it hands the page back; the
// POSIX platform keeps every thread on one arena for that, and a failure there defers the page.
#ifndef MORIVANE_CONVERSION_READ_AHEAD_H_
#define MORIVANE_CONVERSION_READ_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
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

// How pages are reached and their bytes held: platform_pages() in the tool, pages made up in
// memory in the tests. open, read and close are called on the workers; allocate and release only
// on the thread that takes the pages.
struct page_access {
  // A page open for reading and its size, as open_page; -1 when it cannot be opened.
  virtual int open(const std::string& name, std::uint64_t* size) = 0;
  // As read_page: fewer bytes than `size` when the page shrank, false on a read error.
  virtual bool read(int page, char* buffer, std::uint64_t size, std::uint64_t* got) = 0;
  virtual void close(int page) = 0;
  // A buffer of `count` bytes, or nullptr when there is none to be had.
  virtual char* allocate(std::uint64_t count) = 0;
  virtual void release(char* buffer) = 0;

 protected:
  page_access() = default;
  page_access(const page_access&) = default;
  page_access& operator=(const page_access&) = default;
  ~page_access() = default;
};

// The platform's pages and the C allocator.
page_access& platform_pages();

// Reads the page open as `page`, `size` bytes by its size, into `buffer` (size + 1 bytes) and scans
// it. It reads in pieces, a larger one each time, and stops as soon as the scan has settled, so a
// page whose anchors are near its start is read no further and the rest of its buffer is never
// touched. An `archive` (a page saved as one MHTML file) is read until its HTML part is whole, and
// that part, decoded, is what is scanned; an archive without one that decodes is scanned as its
// plain bytes. False on a read error, and on a worker when decoding finds no memory.
bool read_and_scan(page_access& access, int page, char* buffer, std::uint64_t size,
                   page_reading& reading, bool archive = false);

// What the main thread does at a page's turn.
enum class turn_kind {
  read_ahead,        // the page was read ahead: its reading is there
  read_it_yourself,  // the page was deferred: read it now; nothing of the window is held
};

struct page_turn {
  turn_kind kind;
  const page_reading* reading;  // with read_ahead, until done(); otherwise nullptr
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
  page_turn take(std::size_t index);

  // Page `index` is converted: its place in the window goes to a page further on.
  void done(std::size_t index);

 private:
  std::unique_ptr<window> window_;
};

#endif  // MORIVANE_CONVERSION_READ_AHEAD_H_
