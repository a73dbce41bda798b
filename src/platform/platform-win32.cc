// The platform layer on Windows. Directory search and the existence test are the system's own
// FindFirstFileA, so names match as Explorer and the command prompt match them: without regard to
// letter case, and against short 8.3 names too. Names pass through the ANSI code page (932 on a
// Japanese desktop) unconverted.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/platform.h"

namespace {

bool is_console(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 reserved even when the process has no standard handles,
// so no file can take their numbers, and Windows has no SIGPIPE: nothing to do.
void init_process() {}

bool init_console() {
  // The tool writes CR LF itself; binary mode stops the C runtime from adding a second CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return is_console(STD_OUTPUT_HANDLE);
}

std::vector<std::string> find_pages() {
  std::vector<std::string> pages;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*.htm", &found);
  if (search == INVALID_HANDLE_VALUE) return pages;
  do {
    pages.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return pages;
}

bool name_exists(const std::string& name) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(name.c_str(), &found);
  const bool exists = search != INVALID_HANDLE_VALUE;
  if (exists) FindClose(search);
  return exists;
}

create_outcome create_new_file(const std::string& name, std::FILE** file) {
  *file = nullptr;
  // mingw-w64's C runtime has no fopen mode "x"; _O_EXCL gives the same exclusive create.
  const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? create_outcome::name_taken : create_outcome::failed;
  *file = _fdopen(fd, "wb");
  if (*file == nullptr) {
    _close(fd);
    return create_outcome::failed;
  }
  return create_outcome::created;
}

std::FILE* open_page(const std::string& name, std::uint64_t* size) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return nullptr;
  struct _stati64 info {};
  if (_fstati64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::FILE* open_for_append(const std::string& name, std::uint64_t* size) {
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (file == nullptr) return nullptr;
  struct _stati64 info {};
  if (_fstati64(_fileno(file), &info) != 0) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

bool cut_file(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

void sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }
