// The platform layer on POSIX. A POSIX directory has no search of its own that matches names the
// way the tool's home platform does, so both the page search and the existence test work from one
// listing of the current directory, read once. The existence test then costs one hash look-up, and
// a run stays linear in the number of pages; files this process creates are added to the listing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unordered_set>

#include "platform/platform.h"

namespace {

// Name comparison on the home platform ignores ASCII letter case; every other byte compares
// exactly, so folding A-Z is enough and never touches a Shift-JIS byte pair's meaning.
std::string fold_case(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

struct directory_listing {
  bool loaded = false;
  std::vector<std::string> names;
  std::unordered_set<std::string> folded;
};

directory_listing& listing() {
  static directory_listing cached;
  if (!cached.loaded) {
    cached.loaded = true;
    if (DIR* dir = opendir(".")) {
      while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        cached.folded.insert(fold_case(name));
        cached.names.push_back(std::move(name));
      }
      closedir(dir);
    }
  }
  return cached;
}

bool ends_with_htm(const std::string& name) {
  return name.size() >= 4 && fold_case(name.substr(name.size() - 4)) == ".htm";
}

}  // namespace

void init_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, and the lower standard ones are open by now.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

bool init_console() { return isatty(STDOUT_FILENO) != 0; }

std::vector<std::string> find_pages() {
  std::vector<std::string> pages;
  for (const std::string& name : listing().names) {
    if (ends_with_htm(name)) pages.push_back(name);
  }
  // Directory order on POSIX depends on the file system; byte order makes runs repeatable.
  std::sort(pages.begin(), pages.end());
  return pages;
}

bool name_exists(const std::string& name) { return listing().folded.contains(fold_case(name)); }

create_outcome create_new_file(const std::string& name, std::FILE** file) {
  *file = nullptr;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST) return create_outcome::failed;
    listing().folded.insert(fold_case(name));
    return create_outcome::name_taken;
  }
  *file = fdopen(fd, "wb");
  if (*file == nullptr) {
    close(fd);
    return create_outcome::failed;
  }
  listing().folded.insert(fold_case(name));
  return create_outcome::created;
}

std::FILE* open_page(const std::string& name, std::uint64_t* size) {
  // O_NONBLOCK keeps a FIFO named like a page from stalling the run; it is refused below.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::FILE* open_for_append(const std::string& name, std::uint64_t* size) {
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (file == nullptr) return nullptr;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

bool cut_file(std::FILE* file, std::uint64_t size) {
  return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

void sleep_ms(unsigned milliseconds) {
  timespec rest{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}
