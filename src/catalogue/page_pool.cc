// Pages read on a few worker threads and taken in order. One lock guards the pool's state, a few
// counters, never held across a piece of work or a take. Workers claim items in order, each as
// far ahead as the slots reach; the taking thread frees an item's slot as it takes it, which lets
// one more item be claimed, and wakes one worker for it. The slots reach well ahead (16 items a
// worker): an item that takes long, or a taking thread slow to wake, then leaves the other workers
// items to go on with rather than a full window to wait on. The workers allocate all the time
// (every post's text), so each gets an allocator arena of its own (allow_thread_arenas).
#include "catalogue/page_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/fatal.h"
#include "platform/platform.h"

namespace {

constexpr unsigned k_most_workers = 8;
constexpr std::size_t k_slots_per_worker = 16;

enum class slot_state { open, worked, left };

struct pool {
  std::size_t count = 0;
  std::size_t slots = 1;
  const pool_work* work = nullptr;
  std::mutex lock;
  std::condition_variable to_claim;  // workers waiting for an item to start
  std::condition_variable to_take;   // the taking thread waiting for its item, or for quiet
  std::size_t turn = 0;              // the item taken next
  std::size_t next_claim = 0;        // the item a worker starts next
  unsigned busy = 0;                 // workers at an item
  bool held = false;                 // an item was left: no worker starts another
  bool ending = false;
  std::vector<slot_state> states;  // each slot's item, once its work is over
};

bool may_claim(const pool& p) {
  return !p.held && p.next_claim < p.count && p.next_claim < p.turn + p.slots;
}

void work_on_items(pool& p) {
  keep_interrupts_off_this_thread();
  defer_allocation_failures_on_this_thread();
  std::unique_lock hold(p.lock);
  for (;;) {
    p.to_claim.wait(hold, [&] { return p.ending || may_claim(p); });
    if (p.ending) return;
    const std::size_t item = p.next_claim++;
    ++p.busy;
    hold.unlock();
    bool worked = false;
    try {
      worked = (*p.work)(item, item % p.slots);
    } catch (const std::bad_alloc&) {
      worked = false;  // the item's turn meets it again, with no worker beside it
    }
    hold.lock();
    --p.busy;
    p.states[item % p.slots] = worked ? slot_state::worked : slot_state::left;
    // A worker that met a failure may have met a shortage of memory: the others start nothing new.
    if (!worked) p.held = true;
    p.to_take.notify_one();
  }
}

}  // namespace

unsigned pool_workers() {
  if (memory_limited()) return 0;
  return std::clamp(std::thread::hardware_concurrency(), 1U, k_most_workers);
}

std::size_t pool_slots(unsigned workers) {
  return std::max<std::size_t>(std::size_t{workers} * k_slots_per_worker, 1);
}

bool work_in_order(std::size_t count, const pool_limits& limits, const pool_work& work,
                   const pool_take& take) {
  pool p;
  p.count = count;
  p.slots = std::max<std::size_t>(limits.slots, 1);
  p.work = &work;
  p.states.assign(p.slots, slot_state::open);
  std::vector<std::thread> workers;
  if (count != 0 && limits.workers != 0) allow_thread_arenas(limits.workers);
  for (unsigned i = 0; i < limits.workers && i < count; ++i) {
    // No thread to be had (a process limit, say) leaves the run with fewer workers, or none.
    try {
      workers.emplace_back(work_on_items, std::ref(p));
    } catch (const std::system_error&) {
      break;
    }
  }
  bool taken = true;
  for (std::size_t item = 0; item < count && taken; ++item) {
    const std::size_t slot = item % p.slots;
    if (workers.empty()) {
      taken = take(item, slot, false);
      continue;
    }
    bool worked = false;
    {
      std::unique_lock hold(p.lock);
      p.to_take.wait(hold, [&] { return p.states[slot] != slot_state::open; });
      worked = p.states[slot] == slot_state::worked;
      if (!worked) {
        // Taken alone: every worker done with its item, and none starting another.
        p.held = true;
        p.to_take.wait(hold, [&] { return p.busy == 0; });
      }
    }
    taken = take(item, slot, worked);
    {
      const std::lock_guard hold(p.lock);
      p.states[slot] = slot_state::open;
      p.turn = item + 1;
      if (!worked) p.held = false;
    }
    if (worked) {
      p.to_claim.notify_one();
    } else {
      p.to_claim.notify_all();
    }
  }
  {
    const std::lock_guard hold(p.lock);
    p.ending = true;
  }
  p.to_claim.notify_all();
  for (std::thread& worker : workers) worker.join();
  return taken;
}
