// One catalogue entry per thread: the saves of one thread, known by its board and number, go into
// one entry, which shows the latest of them and lists them all. A save whose page does not tell
// its board and number is a thread of its own; nothing is guessed from names or first lines.
#ifndef MORIVANE_CATALOGUE_THREADS_H_
#define MORIVANE_CATALOGUE_THREADS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/entry_details.h"
#include "catalogue/rows.h"

// What a save's thread is known by: its board and its number, or empty where the page does not
// give both, and for a saved not-found page, which is no thread's save.
std::string thread_identity(const entry_details& details);

// True when save `a` is later than save `b`: it has more posts (replies), or as many and was saved
// later. An unknown count or time comes before every known one.
bool later_save(const entry_details& a, const entry_details& b);

// A thread's entry: its saves, by their places in the rows, the latest first, which the entry
// shows; the others after it, latest first too (later_save), saves equal so in catalogue order.
struct thread_entry {
  std::vector<std::size_t> saves;
};

// The entries of `rows`, which are in catalogue order (order_rows), in the order of the saves they
// show: one for every thread that saves share, one for every other save. Linear in the rows but
// for the ordering of each thread's saves, with one hash look-up a save.
std::vector<thread_entry> group_saves(const std::vector<catalogue_row>& rows);

#endif  // MORIVANE_CATALOGUE_THREADS_H_
