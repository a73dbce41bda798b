// The fatal stop and the allocation that ends in one.
#include "conversion/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "conversion/conversion_texts.h"
#include "conversion/text_output.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void stop(std::FILE* stream, const char* message, int status) {
  write_console(stream, to_crlf(message));
  sleep_ms(k_stop_pause_ms);
  std::exit(status);
}

}  // namespace

void fatal_stop(const char* message) { stop(stdout, message, 1); }

char* alloc_or_stop(std::uint64_t count) {
  void* block = nullptr;
  if (count <= SIZE_MAX) block = std::malloc(static_cast<std::size_t>(count));
  // std::exit keeps only the low bits the platform has room for: -3 stays 0xFFFFFFFD on Windows
  // and becomes 253 on POSIX.
  if (block == nullptr) stop(stderr, k_alloc_failed, -3);
  return static_cast<char*>(block);
}
