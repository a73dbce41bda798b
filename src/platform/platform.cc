// The platform layer's portable part: what every system does the same way through its own calls.
#include "platform/platform.h"

bool read_file(int file, char* buffer, std::uint64_t size, std::uint64_t* got, int* error_number) {
  *got = 0;
  while (*got < size) {
    const std::int64_t n = read_some(file, buffer + *got, size - *got, error_number);
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank
    *got += static_cast<std::uint64_t>(n);
  }
  return true;
}
