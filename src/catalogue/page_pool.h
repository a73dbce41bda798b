// Pages read on a few worker threads and taken in order: the catalogue reads and parses its pages
// several at once, while what must stay in page order (the rows, their counts, the thumbnails it
// writes to cat/) is done on the thread that takes them, page after page.
//
// Each item's work runs on a worker and leaves its result in a slot of the caller's, item i in
// slot i % slots; workers run at most `slots` items ahead of the one being taken, so that no more
// than one item per slot is held between its work and its take, and one page's buffer per worker.
//
// Nothing a worker meets is final. Work that fails (returns false, or finds no memory) leaves its
// item to its turn: from then on no worker starts an item, and at the item's turn, once no worker
// is busy, the take does the work itself, alone, as a run without workers would, so that the run
// stops there, if it stops, as it always did.
#ifndef MORIVANE_CATALOGUE_PAGE_POOL_H_
#define MORIVANE_CATALOGUE_PAGE_POOL_H_

#include <cstddef>
#include <functional>

// The workers for this machine: as many as it has cores, 1 at least and 8 at most; none under a
// limit of memory (memory_limited), where every item is done at its turn, as on one thread.
unsigned pool_workers();

// The slots of a pool of `workers`: a few items ahead for each, so that a worker finds another
// item to start while the taking thread catches up.
std::size_t pool_slots(unsigned workers);

struct pool_limits {
  unsigned workers = pool_workers();  // none: every item is left to its turn
  std::size_t slots = pool_slots(workers);
};

// Work on item `item` into slot `slot`, on a worker; false leaves the item to its turn.
using pool_work = std::function<bool(std::size_t item, std::size_t slot)>;
// The take of item `item` from slot `slot`, on the calling thread; `worked` false when its work
// was left to its turn, for the take to do, with no worker busy. False stops the run.
using pool_take = std::function<bool(std::size_t item, std::size_t slot, bool worked)>;

// Works on items 0 to count - 1 on the workers and takes each of them, in order, on the calling
// thread. Without threads to be had the run goes on with fewer workers, or none. False when a take
// stopped the run: no item after it is taken, and the workers are done with theirs before this
// returns.
bool work_in_order(std::size_t count, const pool_limits& limits, const pool_work& work,
                   const pool_take& take);

#endif  // MORIVANE_CATALOGUE_PAGE_POOL_H_
