// The page pool: every item taken once and in order, with the result its work left in its slot;
// no item worked on further ahead than the slots reach; work that fails or finds no memory left
// to its turn and done there with no worker busy; a take that stops the run; no items at all, one
// item, more items than workers and more workers than items, and no workers.
#include "catalogue/page_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr long result_of(std::size_t item) { return static_cast<long>(item) * 3 + 1; }

// What a run saw, checked after it.
struct run_record {
  std::atomic<unsigned> busy{0};          // workers in `work` now
  std::atomic<std::size_t> taken{0};      // takes begun
  std::atomic<std::size_t> worked_on{0};  // calls of `work`
  std::atomic<bool> worked_on_taker{false};
  std::atomic<bool> ran_ahead{false};  // an item worked on past the slots' reach
  std::mutex lock;
  std::vector<std::size_t> take_order;  // under `lock`
  std::vector<std::string> wrong;       // under `lock`: what a take found amiss
  std::size_t most_ahead = 0;           // under `lock`: the furthest item worked on
};

struct pool_case {
  const char* name;
  std::size_t count;
  unsigned workers;
  std::size_t slots;
  std::set<std::size_t> fails{};          // their work returns false
  std::set<std::size_t> out_of_memory{};  // their work throws std::bad_alloc
  std::size_t stop_at = SIZE_MAX;         // its take stops the run
};

// Runs a case: work writes result_of(item) into the item's slot, on a worker; the take checks the
// order, the slot and what it holds, or does the work itself when it was left.
bool run_case(const pool_case& c, run_record& record) {
  const std::thread::id taker = std::this_thread::get_id();
  std::vector<long> slots(std::max<std::size_t>(c.slots, 1), -1);
  const auto work = [&](std::size_t item, std::size_t slot) {
    ++record.busy;
    ++record.worked_on;
    if (std::this_thread::get_id() == taker) record.worked_on_taker = true;
    // The take of item - slots must have begun: its slot is this one.
    if (item >= record.taken.load() + c.slots) record.ran_ahead = true;
    {
      const std::lock_guard hold(record.lock);
      record.most_ahead = std::max(record.most_ahead, item);
    }
    // Items of uneven length, so that workers finish out of order.
    if (item % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const bool done = !c.fails.contains(item);
    if (done) slots[slot] = result_of(item);
    --record.busy;
    if (c.out_of_memory.contains(item)) throw std::bad_alloc();
    return done;
  };
  const auto take = [&](std::size_t item, std::size_t slot, bool worked) {
    const std::size_t number = record.taken++;
    const std::lock_guard hold(record.lock);
    record.take_order.push_back(item);
    const std::string at = "item " + std::to_string(item) + ": ";
    if (number != item) record.wrong.push_back(at + "taken as number " + std::to_string(number));
    if (slot != item % std::max<std::size_t>(c.slots, 1)) record.wrong.push_back(at + "slot");
    const bool left = c.workers == 0 || c.fails.contains(item) || c.out_of_memory.contains(item);
    if (worked == left) record.wrong.push_back(at + (worked ? "worked" : "left"));
    if (!worked) {
      // Alone: no worker is busy, and none starts while the take does the item's work.
      if (record.busy.load() != 0) record.wrong.push_back(at + "left while workers were busy");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (record.busy.load() != 0) record.wrong.push_back(at + "a worker started meanwhile");
      slots[slot] = result_of(item);
    }
    if (slots[slot] != result_of(item)) record.wrong.push_back(at + "slot holds another result");
    slots[slot] = -1;
    return item != c.stop_at;
  };
  return work_in_order(c.count, {.workers = c.workers, .slots = c.slots}, work, take);
}

TEST(page_pool, takes_every_item_in_order_with_its_result) {
  const pool_case cases[] = {
      {.name = "no items", .count = 0, .workers = 4, .slots = 16},
      {.name = "one item", .count = 1, .workers = 4, .slots = 16},
      {.name = "more items than workers", .count = 500, .workers = 3, .slots = 12},
      {.name = "more workers than items", .count = 5, .workers = 16, .slots = 64},
      {.name = "one worker, one slot", .count = 50, .workers = 1, .slots = 1},
      {.name = "fewer slots than workers", .count = 200, .workers = 8, .slots = 3},
      {.name = "no workers", .count = 20, .workers = 0, .slots = 4},
      {.name = "failing items",
       .count = 300,
       .workers = 6,
       .slots = 24,
       .fails = {0, 3, 4, 150, 299}},
      {.name = "out of memory",
       .count = 100,
       .workers = 4,
       .slots = 8,
       .out_of_memory = {1, 2, 60}},
  };
  for (const pool_case& c : cases) {
    run_record record;
    EXPECT_TRUE(run_case(c, record)) << c.name;
    std::vector<std::size_t> all(c.count);
    for (std::size_t i = 0; i < c.count; ++i) all[i] = i;
    EXPECT_EQ(record.take_order, all) << c.name;
    EXPECT_EQ(record.wrong, std::vector<std::string>{}) << c.name;
    EXPECT_FALSE(record.worked_on_taker) << c.name;
    EXPECT_FALSE(record.ran_ahead) << c.name;
    EXPECT_EQ(record.worked_on, c.workers == 0 ? 0 : c.count) << c.name;
    EXPECT_EQ(record.busy, 0U) << c.name;
  }
}

TEST(page_pool, a_take_that_stops_ends_the_run_there) {
  for (const std::size_t stop_at : {std::size_t{0}, std::size_t{7}, std::size_t{99}}) {
    const pool_case c{
        .name = "stop", .count = 100, .workers = 4, .slots = 8, .fails = {7}, .stop_at = stop_at};
    run_record record;
    EXPECT_FALSE(run_case(c, record)) << stop_at;
    std::vector<std::size_t> until(stop_at + 1);
    for (std::size_t i = 0; i <= stop_at; ++i) until[i] = i;
    EXPECT_EQ(record.take_order, until) << stop_at;
    EXPECT_EQ(record.wrong, std::vector<std::string>{}) << stop_at;
    // The workers are done when the run returns, and went no further than the slots reach.
    EXPECT_EQ(record.busy, 0U) << stop_at;
    EXPECT_LE(record.most_ahead, stop_at + c.slots) << stop_at;
  }
}

TEST(page_pool, workers_for_this_machine) {
  const unsigned workers = pool_workers();
  if (memory_limited()) {
    EXPECT_EQ(workers, 0U);
  } else {
    EXPECT_GE(workers, 1U);
  }
  EXPECT_LE(workers, 8U);
  EXPECT_GE(pool_slots(workers), workers);
  EXPECT_EQ(pool_slots(0), 1U);
}

}  // namespace
