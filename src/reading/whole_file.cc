// Reading a whole file into memory.
#include "reading/whole_file.h"

#include "platform/platform.h"

read_outcome read_whole_file(const std::string& name, std::uint64_t limit, std::string* bytes) {
  std::uint64_t size = 0;
  const int file = open_page(name, &size);
  if (file < 0) return read_outcome::cannot_open;
  if (size > limit) {
    close_page(file);
    return read_outcome::too_long;
  }
  bytes->resize(static_cast<std::size_t>(size));
  std::uint64_t got = 0;
  const bool read = read_page(file, bytes->data(), size, &got);
  close_page(file);
  bytes->resize(static_cast<std::size_t>(got));
  return read ? read_outcome::read : read_outcome::failed;
}
