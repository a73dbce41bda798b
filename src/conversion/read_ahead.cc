// Pages read ahead. One lock guards the window's state; the work done under it is a few counters,
// so it is never held across a read. Each kind of wait has its own condition variable, and each is
// told only what it waits for, so a page costs a handful of wake-ups, not one for every thread.
//
// Workers claim pages in order, and they take their buffer's bytes from the window in the same
// order: the earliest page in flight then never waits for bytes that later ones hold, and the
// window cannot deadlock. A page left to its turn (deferred) halts the window behind it: pages
// claimed after it are dropped when their worker next looks, and the main thread, at the deferred
// page's turn, waits until no worker holds a page, so that the page is read alone.
#include "conversion/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "common/fatal.h"
#include "platform/platform.h"
#include "scanner/page_charset.h"

namespace {

// The first piece read of a page: most thread pages are smaller, and their anchors lie well
// inside it. Each further piece makes what was read four times larger, so a page read to its end
// is scanned about 1.3 times over.
constexpr std::uint64_t k_first_piece = std::uint64_t{64} << 10;
constexpr unsigned k_most_workers = 8;
constexpr unsigned k_fewest_workers = 4;

// A place is free until its page is ready or left to its turn; a page dropped behind a halt
// leaves it free.
enum class slot_state { free, ready, deferred };

struct slot {
  slot_state state = slot_state::free;
  page_reading reading;
};

struct window {
  const std::vector<std::string>* pages = nullptr;
  std::mutex lock;
  std::condition_variable to_claim;  // workers waiting for a page to take
  std::condition_variable in_order;  // workers waiting for their turn at the bytes, or for bytes
  std::condition_variable to_main;   // the main thread waiting for its page, or for quiet
  unsigned waiting_in_order = 0;
  std::size_t turn = 0;              // the page the main thread takes next
  std::size_t next_claim = 0;        // the next page a worker takes
  std::size_t next_reservation = 0;  // the next page to take its bytes
  std::size_t halt = SIZE_MAX;       // no page from here on is claimed or kept
  std::uint64_t bytes_held = 0;
  unsigned busy = 0;  // workers holding a page
  bool ending = false;
  slot slots[k_window_pages];
  std::vector<std::thread> workers;
};

// Made once and never destroyed: a fatal stop ends the process while workers may still wait on
// the lock, which a destructor run at exit must not pull away from under them.
window* g_window = nullptr;

bool has_non_ascii(const char* text, std::size_t size) {
  return std::any_of(text, text + size,
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Leaves page `index` to its turn and halts the window behind it. Under the lock.
void defer(window& w, std::size_t index) {
  w.slots[index % k_window_pages].state = slot_state::deferred;
  w.halt = std::min(w.halt, index + 1);
}

// Reads page `index` for a worker; the lock is held on entry and on return. True when the page was
// read or left to its turn, false when it was dropped behind a halt.
bool read_ahead_one(window& w, std::size_t index, std::unique_lock<std::mutex>& hold) {
  slot& place = w.slots[index % k_window_pages];
  hold.unlock();
  std::uint64_t size = 0;
  int page = -1;
  try {
    page = open_page((*w.pages)[index], &size);
  } catch (const std::bad_alloc&) {
    page = -1;
  }
  hold.lock();

  // The bytes, in page order. A page that did not open, or that the window cannot hold, takes none
  // and is left to its turn.
  const std::uint64_t need = size + 1;
  const bool to_its_turn = page < 0 || size >= k_window_bytes;
  const auto my_turn = [&] {
    return index >= w.halt ||
           (w.next_reservation == index && (to_its_turn || w.bytes_held + need <= k_window_bytes));
  };
  if (!my_turn()) {
    ++w.waiting_in_order;
    w.in_order.wait(hold, my_turn);
    --w.waiting_in_order;
  }
  if (index >= w.halt) {
    if (page >= 0) close_page(page);
    return false;
  }
  ++w.next_reservation;
  if (w.waiting_in_order != 0) w.in_order.notify_all();
  if (to_its_turn) {
    if (page >= 0) close_page(page);
    defer(w, index);
    return true;
  }
  w.bytes_held += need;
  hold.unlock();

  char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(need)));
  const bool read = buffer != nullptr && read_and_scan(page, buffer, size, place.reading);
  std::free(buffer);
  close_page(page);

  hold.lock();
  w.bytes_held -= need;
  if (w.waiting_in_order != 0) w.in_order.notify_all();
  if (index >= w.halt) return false;
  if (read) {
    place.state = slot_state::ready;
  } else {
    defer(w, index);
  }
  return true;
}

void work(window& w) {
  keep_interrupts_off_this_thread();
  defer_allocation_failures_on_this_thread();
  std::unique_lock hold(w.lock);
  for (;;) {
    w.to_claim.wait(hold, [&] {
      return w.ending || (w.next_claim < w.pages->size() &&
                          w.next_claim < w.turn + k_window_pages && w.next_claim < w.halt);
    });
    if (w.ending) return;
    const std::size_t index = w.next_claim++;
    ++w.busy;
    const bool kept = read_ahead_one(w, index, hold);
    --w.busy;
    // The main thread waits for the page of its turn, or, behind a halt, for every worker to be
    // done with its page.
    if ((kept && index == w.turn) || (w.halt != SIZE_MAX && w.busy == 0)) w.to_main.notify_one();
    // A halt may have come while this worker waited in order: the others waiting there are told.
    if (w.halt != SIZE_MAX && w.waiting_in_order != 0) w.in_order.notify_all();
  }
}

}  // namespace

bool read_and_scan(int page, char* buffer, std::uint64_t size, page_reading& reading) {
  std::uint64_t have = 0;
  for (;;) {
    const std::uint64_t want = std::min(size, std::max(k_first_piece, have * 4));
    std::uint64_t got = 0;
    if (!read_page(page, buffer + have, want - have, &got)) return false;
    have += got;
    // A page that shrank since its size was taken is scanned as far as it was read.
    const bool whole = have == size || have < want;
    // The buffer's size fit a size_t, so the count does too.
    const auto length = static_cast<std::size_t>(have);
    buffer[length] = '\0';
    scan_page(buffer, length, reading.result);
    if (whole || reading.result.settled != 0) {
      // The charset is declared before the first BLOCKQUOTE, which a settled scan has read.
      const scan_result& result = reading.result;
      reading.utf8_line =
          has_non_ascii(result.first_line, strnlen(result.first_line, sizeof result.first_line)) &&
          page_is_utf8(buffer, length);
      return true;
    }
  }
}

void start_read_ahead(const std::vector<std::string>& pages) {
  g_window = new window;
  g_window->pages = &pages;
  const unsigned workers =
      std::clamp(std::thread::hardware_concurrency(), k_fewest_workers, k_most_workers);
  for (unsigned i = 0; i < workers && i < pages.size(); ++i) {
    // No thread to be had (a process limit, say) leaves the run with fewer workers, or none.
    try {
      g_window->workers.emplace_back(work, std::ref(*g_window));
    } catch (const std::system_error&) {
      break;
    }
  }
}

const page_reading* take_read_ahead(std::size_t index) {
  window& w = *g_window;
  if (w.workers.empty()) return nullptr;
  slot& place = w.slots[index % k_window_pages];
  std::unique_lock hold(w.lock);
  w.to_main.wait(hold, [&] {
    return place.state == slot_state::ready || place.state == slot_state::deferred;
  });
  if (place.state == slot_state::ready) return &place.reading;
  // Read alone: every worker done with the pages behind it, and their places emptied.
  w.to_main.wait(hold, [&] { return w.busy == 0; });
  for (slot& other : w.slots) {
    if (&other != &place) other.state = slot_state::free;
  }
  return nullptr;
}

void done_with_read_ahead(std::size_t index) {
  window& w = *g_window;
  if (w.workers.empty()) return;
  bool restart = false;
  {
    const std::lock_guard hold(w.lock);
    w.slots[index % k_window_pages].state = slot_state::free;
    w.turn = index + 1;
    if (w.halt == index + 1) {
      // The page read alone is done: the window starts again behind it.
      w.halt = SIZE_MAX;
      w.next_claim = index + 1;
      w.next_reservation = index + 1;
      restart = true;
    }
  }
  // One place more in the window, for one worker; a whole window after a restart.
  if (restart) {
    w.to_claim.notify_all();
  } else {
    w.to_claim.notify_one();
  }
}

void stop_read_ahead() {
  window& w = *g_window;
  {
    const std::lock_guard hold(w.lock);
    w.ending = true;
  }
  w.to_claim.notify_all();
  for (std::thread& worker : w.workers) worker.join();
}
