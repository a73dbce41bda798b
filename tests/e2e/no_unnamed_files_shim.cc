// A preloaded library for the fault tests (LD_PRELOAD): it takes the program's open() and, as the
// environment asks, refuses unnamed files (O_TMPFILE), as a file system without them does, so that
// the program creates its files under their names; and raises SIGINT right after the exclusive
// create of a file whose name ends in the given text (".txt": a row file), the instant before the
// program can mark it for removal; or right before a rename, the instant a temporary file is whole
// and not yet in its place.
//   MORIVANE_SHIM_NO_UNNAMED_FILES=1
//   MORIVANE_SHIM_INTERRUPT_AFTER_CREATE=.txt
//   MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME=1
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool asked(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// True when `path` ends in the text the setting `name` holds.
bool ends_as_asked(const char* path, const char* name) {
  const char* suffix = std::getenv(name);
  if (suffix == nullptr || suffix[0] == '\0') return false;
  const std::size_t length = std::strlen(path);
  const std::size_t suffix_length = std::strlen(suffix);
  return length >= suffix_length && std::strcmp(path + length - suffix_length, suffix) == 0;
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's are reserved
extern "C" int open(const char* path, int flags, ...) {
  using open_type = int (*)(const char*, int, ...);
  static const auto real_open = reinterpret_cast<open_type>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && asked("MORIVANE_SHIM_NO_UNNAMED_FILES")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = real_open(path, flags, mode);
  if (fd >= 0 && (flags & O_EXCL) != 0 &&
      ends_as_asked(path, "MORIVANE_SHIM_INTERRUPT_AFTER_CREATE")) {
    raise(SIGINT);
  }
  return fd;
}

extern "C" int rename(const char* from, const char* to) {
  using rename_type = int (*)(const char*, const char*);
  static const auto real_rename = reinterpret_cast<rename_type>(dlsym(RTLD_NEXT, "rename"));
  if (asked("MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME")) raise(SIGINT);
  return real_rename(from, to);
}
