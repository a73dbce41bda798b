// Pages read ahead. One lock guards the window's state; the work done under it is a few counters,
// so it is never held across a read or an allocation. Each kind of wait has its own condition
// variable, and each is told only what it waits for, and only when someone waits. Every wait of a
// worker also ends when the read-ahead goes.
//
// Workers that find the window full sleep. As places come free the main thread wakes them one at
// a time, and only once a share of the window is left to claim for each worker awake and for the
// one it wakes: in a warm run, where reading is quick, a wake-up then serves a run of pages rather
// than one page. The main thread waiting for its page means reading is what holds the run back: it
// wakes them all.
//
// Workers claim pages in order and take their buffers' bytes from the window as they come; a
// worker holding bytes waits for nothing until it gives them back, so the window cannot deadlock.
// When the bytes run short, the pages waiting for them take them in page order, and no later page
// takes any before them: the earliest page in flight never waits long for bytes that later ones
// hold. A deferred page (one a worker leaves for the main thread to read itself) is the window's
// cutoff: pages claimed after it are dropped when their worker next looks, and the main thread, at
// the deferred page's turn, waits until no worker holds a page, so that the page is read alone.
//
// A worker allocates its page's buffer once its bytes are reserved, and frees it and gives the
// bytes back as soon as the page is read.
#include "conversion/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "common/fatal.h"
#include "platform/platform.h"
#include "text/page_names.h"

namespace {

constexpr unsigned k_most_workers = 8;
constexpr unsigned k_fewest_workers = 4;
// The share of the window's places left unclaimed for each worker awake before the main thread
// wakes one more: a quarter. A worker woken reads page after page until the window is full again,
// so one wake-up serves a run of pages.
constexpr std::size_t k_wake_share = 4;

// A place is free until its page is ready or deferred; a page dropped behind the cutoff leaves it
// free.
enum class slot_state { free, ready, deferred };

struct slot {
  slot_state state = slot_state::free;
  page_reading reading;
  bool short_of_bytes = false;  // its worker waits for the window's bytes
};

}  // namespace

struct window {
  const std::vector<std::string>* pages = nullptr;
  page_access* access = nullptr;
  read_ahead_limits limits;
  std::mutex lock;
  std::condition_variable to_claim;   // workers waiting for a page to take
  std::condition_variable for_bytes;  // workers waiting for the window's bytes
  std::condition_variable to_main;    // the main thread waiting for its page, or for quiet
  unsigned waiting_to_claim = 0;
  unsigned woken = 0;  // of those, told to claim and not yet back from their wait
  unsigned short_of_bytes = 0;
  bool main_waiting = false;
  std::size_t turn = 0;           // the page the main thread takes next
  std::size_t next_claim = 0;     // the next page a worker takes
  std::size_t cutoff = SIZE_MAX;  // no page from here on is claimed or kept
  std::uint64_t bytes_held = 0;
  unsigned busy = 0;  // workers holding a page
  bool ending = false;
  std::vector<slot> slots;
  std::vector<std::thread> workers;

  slot& slot_of(std::size_t index) { return slots[index % slots.size()]; }

  // The pages a worker may claim now: up to the window's end, the last page and the cutoff.
  [[nodiscard]] std::size_t claimable() const {
    const std::size_t end = std::min({turn + slots.size(), pages->size(), cutoff});
    return next_claim < end ? end - next_claim : 0;
  }
};

namespace {

// Defers page `index` and makes the page after it the window's cutoff. Under the lock.
void defer(window& w, std::size_t index) {
  w.slot_of(index).state = slot_state::deferred;
  w.cutoff = std::min(w.cutoff, index + 1);
}

// On the main thread, under the lock, as a place comes free: whether to wake one more worker, which
// the caller then does once it has let go of the lock. Workers ahead of the main thread sleep until
// there is a share of the window to claim for each of them awake and for the one woken; the main
// thread waiting for its page wakes them all (take).
bool wake_one_more(window& w) {
  const unsigned asleep = w.waiting_to_claim - std::min(w.woken, w.waiting_to_claim);
  if (asleep == 0) return false;
  const std::size_t awake = w.workers.size() - asleep;
  const std::size_t share = std::max<std::size_t>(w.slots.size() / k_wake_share, 1);
  if (w.claimable() < share * (awake + 1)) return false;
  ++w.woken;
  return true;
}

// Whether page `index`, waiting for bytes, is the first page that waits. Under the lock.
bool first_short_of_bytes(window& w, std::size_t index) {
  for (std::size_t earlier = w.turn; earlier < index; ++earlier) {
    if (w.slot_of(earlier).short_of_bytes) return false;
  }
  return true;
}

// Reads page `index` for a worker, into a buffer of its own; the lock is held on entry and on
// return. True when the page was read or deferred, false when it was dropped behind the cutoff or
// the read-ahead is ending.
bool read_ahead_one(window& w, std::size_t index, std::unique_lock<std::mutex>& hold) {
  slot& place = w.slot_of(index);
  hold.unlock();
  std::uint64_t size = 0;
  int page = -1;
  try {
    page = w.access->open((*w.pages)[index], &size);
  } catch (const std::bad_alloc&) {
    page = -1;
  }
  hold.lock();
  const auto let_go = [&] {
    if (page >= 0) w.access->close(page);
  };

  // A page that did not open, or whose buffer the window cannot hold, takes no bytes and is
  // deferred. An archive's buffer is one read piece, whatever its size.
  const bool archive = is_archive_file_name((*w.pages)[index]);
  const std::uint64_t need = page_buffer_bytes(size, archive);
  if (w.ending || index >= w.cutoff) {
    let_go();
    return false;
  }
  if (page < 0 || need > w.limits.bytes) {
    let_go();
    defer(w, index);
    return true;
  }
  // The bytes, at once while they last; when they run short, in page order among the pages
  // waiting for them.
  const auto my_turn = [&] {
    return w.ending || index >= w.cutoff ||
           (w.bytes_held + need <= w.limits.bytes &&
            (w.short_of_bytes == 0 || first_short_of_bytes(w, index)));
  };
  if (!my_turn()) {
    place.short_of_bytes = true;
    ++w.short_of_bytes;
    w.for_bytes.wait(hold, my_turn);
    place.short_of_bytes = false;
    --w.short_of_bytes;
    // The next one waiting may find bytes enough left, or leave at the cutoff as this one did.
    if (w.short_of_bytes != 0) w.for_bytes.notify_all();
  }
  if (w.ending || index >= w.cutoff) {
    let_go();
    return false;
  }

  w.bytes_held += need;
  hold.unlock();

  // The buffer is gone again before the page counts as read: a page the main thread reads alone
  // has no worker holding a buffer beside it.
  char* const buffer = w.access->allocate(need);
  const bool read =
      buffer != nullptr && read_page(*w.access, page, buffer, size, place.reading, archive);
  if (buffer != nullptr) w.access->release(buffer);
  w.access->close(page);
  // The row needs only the scan: an archive's index, its decoded HTML part with it, is not held in
  // the window.
  place.reading.archive = {};

  hold.lock();
  w.bytes_held -= need;
  if (w.short_of_bytes != 0) w.for_bytes.notify_all();
  if (w.ending || index >= w.cutoff) return false;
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
    while (!w.ending && w.claimable() == 0) {
      ++w.waiting_to_claim;
      w.to_claim.wait(hold);
      --w.waiting_to_claim;
      if (w.woken != 0) --w.woken;
    }
    if (w.ending) return;
    const std::size_t index = w.next_claim++;
    ++w.busy;
    const bool kept = read_ahead_one(w, index, hold);
    --w.busy;
    // The main thread waits for the page of its turn, or, behind the cutoff, for every worker to be
    // done with its page.
    if (w.main_waiting && ((kept && index == w.turn) || (w.cutoff != SIZE_MAX && w.busy == 0))) {
      w.to_main.notify_one();
    }
    // A cutoff may have come while this worker waited for bytes: the others waiting are told.
    if (w.cutoff != SIZE_MAX && w.short_of_bytes != 0) w.for_bytes.notify_all();
  }
}

}  // namespace

unsigned read_ahead_workers() {
  return std::clamp(std::thread::hardware_concurrency(), k_fewest_workers, k_most_workers);
}

read_ahead::read_ahead(const std::vector<std::string>& pages, page_access& access,
                       read_ahead_limits limits)
    : window_(std::make_unique<window>()) {
  window& w = *window_;
  w.pages = &pages;
  w.access = &access;
  w.limits = limits;
  w.slots.resize(std::max<std::size_t>(limits.pages, 1));
  for (unsigned i = 0; i < limits.workers && i < pages.size(); ++i) {
    // No thread to be had (a process limit, say) leaves the run with fewer workers, or none.
    try {
      w.workers.emplace_back(work, std::ref(w));
    } catch (const std::system_error&) {
      break;
    }
  }
}

read_ahead::~read_ahead() {
  window& w = *window_;
  {
    const std::lock_guard hold(w.lock);
    w.ending = true;
  }
  w.to_claim.notify_all();
  w.for_bytes.notify_all();
  for (std::thread& worker : w.workers) worker.join();
}

taken_page read_ahead::take(std::size_t index) {
  window& w = *window_;
  if (w.workers.empty()) return {page_source::read_now, nullptr};
  slot& place = w.slot_of(index);
  std::unique_lock hold(w.lock);
  // Read alone: every worker done with the pages behind it.
  const auto here = [&] {
    return place.state == slot_state::ready || (place.state == slot_state::deferred && w.busy == 0);
  };
  if (!here()) {
    // The workers are behind: every one asleep is woken to read.
    const bool wake_all = w.waiting_to_claim != 0 && w.claimable() != 0;
    if (wake_all) w.woken = w.waiting_to_claim;
    w.main_waiting = true;
    if (wake_all) w.to_claim.notify_all();
    w.to_main.wait(hold, here);
    w.main_waiting = false;
  }
  if (place.state == slot_state::ready) return {page_source::prefetched, &place.reading};
  // The pages behind the cutoff that were read are dropped.
  for (slot& other : w.slots) {
    if (&other != &place) other.state = slot_state::free;
  }
  return {page_source::read_now, nullptr};
}

void read_ahead::done(std::size_t index) {
  window& w = *window_;
  if (w.workers.empty()) return;
  bool restart = false;
  bool wake = false;
  {
    const std::lock_guard hold(w.lock);
    w.slot_of(index).state = slot_state::free;
    w.turn = index + 1;
    if (w.cutoff == index + 1) {
      // The page read alone is done: the window starts again behind it.
      w.cutoff = SIZE_MAX;
      w.next_claim = index + 1;
      w.woken = w.waiting_to_claim;
      restart = true;
    } else {
      wake = wake_one_more(w);
    }
  }
  // A whole window after a restart; otherwise a worker more when the place makes it worth one.
  if (restart) {
    w.to_claim.notify_all();
  } else if (wake) {
    w.to_claim.notify_one();
  }
}
