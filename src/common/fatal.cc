// The fatal stop and the allocation that ends in one.
#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "common/common_texts.h"
#include "common/pending_write.h"
#include "common/progress.h"
#include "common/text_output.h"
#include "platform/platform.h"

namespace {

// Set on the read-ahead's workers: an allocation that fails there is not the run's stop but the
// page's, which its turn on the main thread then meets again.
thread_local bool t_failures_deferred = false;

[[noreturn]] void stop(std::FILE* stream, const char* message, int status) {
  finish_pending_write();
  erase_progress();
  write_console(stream, to_crlf(message));
  sleep_ms(k_stop_pause_ms);
  end_process(status);
}

// Out of memory, nothing may allocate: the message, plain ASCII on every console, is written as it
// stands with its CR LF, without conversion.
[[noreturn]] void stop_out_of_memory() {
  if (t_failures_deferred) throw std::bad_alloc();
  finish_pending_write();
  erase_progress();
  const std::string_view message = k_alloc_failed;
  std::fwrite(message.data(), 1, message.size() - 1, stderr);  // all but its LF
  std::fwrite("\r\n", 1, 2, stderr);
  sleep_ms(k_stop_pause_ms);
  // The status keeps only the low bits the platform has room for: -3 stays 0xFFFFFFFD on Windows
  // and becomes 253 on POSIX.
  end_process(-3);
}

}  // namespace

void fatal_stop(const char* message) { stop(stdout, message, 1); }

char* alloc_or_stop(std::uint64_t count) {
  void* block = nullptr;
  if (count <= SIZE_MAX) block = std::malloc(static_cast<std::size_t>(count));
  if (block == nullptr) stop_out_of_memory();
  return static_cast<char*>(block);
}

void stop_on_allocation_failure() { std::set_new_handler(stop_out_of_memory); }

void defer_allocation_failures_on_this_thread() { t_failures_deferred = true; }
