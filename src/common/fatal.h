// The fatal stop: both programs' one way of ending on a failure, called from their mains alone
// (failures come up to them as values, failure.h), and the allocation failure's, wherever it
// happens. It prints the failure's own message, pauses so the message can be read before a
// console window closes, and ends the process; the C runtime then writes out whatever output is
// still pending on open files.
#ifndef MORIVANE_COMMON_FATAL_H_
#define MORIVANE_COMMON_FATAL_H_

#include <cstdint>

inline constexpr unsigned k_stop_pause_ms = 3000;

// Prints `message` on standard output, pauses and ends the process with status 1.
[[noreturn]] void fatal_stop(const char* message);

// A block of `count` bytes, or the allocation failure: its message on standard error, the pause,
// and status -3 (253 where exit statuses are 8 bits wide).
char* alloc_or_stop(std::uint64_t count);

// Makes every other allocation that fails (a string, the listing) end the same way, through the
// new-handler, instead of in an exception that would abort the process.
void stop_on_allocation_failure();

// On a worker thread: an allocation through new that fails throws std::bad_alloc there instead,
// for the worker to catch and leave the page to its turn.
void defer_allocation_failures_on_this_thread();

#endif  // MORIVANE_COMMON_FATAL_H_
