// A preloaded library for the fault tests (LD_PRELOAD): it takes the program's open() and, as the
// environment asks, refuses unnamed files (O_TMPFILE), as a file system without them does, so that
// the program creates its files under their names; and raises SIGINT right after the exclusive
// create of a file whose name ends in the given text (".txt": a row file), the instant before the
// program can mark it for removal; or right before a rename, the instant a temporary file is whole
// and not yet in its place; or, for the file of the name given (the log), in the middle of the
// first fwrite whose bytes hold the text given: the bytes before the text's second byte are
// written, SIGINT is raised, and the write fails there as on a full disk.
//   MORIVANE_SHIM_NO_UNNAMED_FILES=1
//   MORIVANE_SHIM_INTERRUPT_AFTER_CREATE=.txt
//   MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME=1
//   MORIVANE_SHIM_TEAR_WRITE_TO=log.csv MORIVANE_SHIM_TEAR_WRITE_AT=b.htm
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The file whose write is torn, once opened; and whether it has been.
int g_torn_file = -1;
bool g_torn = false;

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
  if (fd >= 0 && ends_as_asked(path, "MORIVANE_SHIM_TEAR_WRITE_TO")) g_torn_file = fd;
  return fd;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's are reserved
extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count,
                              std::FILE* stream) {
  using fwrite_type = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
  static const auto real_fwrite = reinterpret_cast<fwrite_type>(dlsym(RTLD_NEXT, "fwrite"));
  const char* at = std::getenv("MORIVANE_SHIM_TEAR_WRITE_AT");
  if (g_torn || g_torn_file < 0 || at == nullptr || at[0] == '\0' || size != 1 ||
      fileno(stream) != g_torn_file) {
    return real_fwrite(data, size, count, stream);
  }
  const std::string_view bytes(static_cast<const char*>(data), count);
  const std::size_t found = bytes.find(at);
  if (found == std::string_view::npos) return real_fwrite(data, size, count, stream);
  g_torn = true;
  const std::size_t written = real_fwrite(data, 1, found + 1, stream);
  std::fflush(stream);
  raise(SIGINT);
  errno = ENOSPC;
  return written;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's are reserved
extern "C" int rename(const char* from, const char* to) {
  using rename_type = int (*)(const char*, const char*);
  static const auto real_rename = reinterpret_cast<rename_type>(dlsym(RTLD_NEXT, "rename"));
  if (asked("MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME")) raise(SIGINT);
  return real_rename(from, to);
}
