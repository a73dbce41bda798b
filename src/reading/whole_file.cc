// Reading a whole file into memory.
#include "reading/whole_file.h"

#include <utility>

#include "platform/platform.h"

namespace {

// Opens the file, checks the size the open reported, then reads into a buffer of that size; each
// failure returns through one helper that fills the caller's record, if given.
read_outcome failed_with(read_outcome outcome, failure* failed, failure cause) {
  if (failed != nullptr) *failed = std::move(cause);
  return outcome;
}

}  // namespace

read_outcome read_whole_file(const std::string& name, std::uint64_t limit, std::string* bytes,
                             failure* failed) {
  std::uint64_t size = 0;
  int error_number = 0;
  const int file = open_for_reading(name, &size, &error_number);
  if (file < 0) {
    return failed_with(read_outcome::cannot_open, failed, {"open_for_reading", error_number, name});
  }
  // Tested before the buffer grows, so an oversized file costs no memory; exactly `limit` bytes
  // still pass.
  if (size > limit) {
    close_file(file);
    // The program's own limit: the system has nothing to say.
    return failed_with(read_outcome::too_long, failed, {"read_whole_file", 0, name});
  }
  bytes->resize(static_cast<std::size_t>(size));
  std::uint64_t got = 0;
  const bool read = read_file(file, bytes->data(), size, &got, &error_number);
  close_file(file);
  // Cuts the zero fill a short read leaves: 60 of 100 bytes got keeps 60, after a failure too.
  bytes->resize(static_cast<std::size_t>(got));
  if (!read) return failed_with(read_outcome::failed, failed, {"read_file", error_number, name});
  return read_outcome::read;
}
