// The floor of morivane's file work, for the whole-run benchmark: exactly the system calls the
// work needs and nothing else. For every page of the current folder (*.htm and *.html), in the
// order the folder lists them: open it, take its size, read it whole, close it; create its row
// file (the page's name with .txt) exclusively, write one line, close it; append one record to a
// log kept open for the run. No scan, no formatting, no numbering, one thread.
//   floor [-w] [-t]  in the folder of pages; exits 1 on the first failure
// -w leaves the pages unread: the writing alone, what is left to morivane's main thread once the
// pages are read ahead. -t creates each row file as morivane does on Linux: an unnamed file
// (O_TMPFILE) in the folder, written, then linked to its name through its /proc/self/fd path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool is_page(std::string_view name) { return name.ends_with(".htm") || name.ends_with(".html"); }

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Creates the row file `row` holding `bytes`: exclusively under its name, or unnamed first.
bool create_row(const std::string& row, std::string_view bytes, bool unnamed_first) {
  if (!unnamed_first) {
    const int out = open(row.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return false;
    const bool written =
        write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return close(out) == 0 && written;
  }
#ifdef O_TMPFILE
  const int out = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (out < 0) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", out);
  const bool made = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    linkat(AT_FDCWD, path, AT_FDCWD, row.c_str(), AT_SYMLINK_FOLLOW) == 0;
  return close(out) == 0 && made;
#else
  errno = ENOTSUP;  // no unnamed files here
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  bool read_pages = true;
  bool unnamed_first = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-w") == 0) {
      read_pages = false;
    } else if (std::strcmp(argv[i], "-t") == 0) {
      unnamed_first = true;
    } else {
      std::fputs("usage: floor [-w] [-t]\n", stderr);
      return 2;
    }
  }
  std::vector<std::string> pages;
  DIR* folder = opendir(".");
  if (folder == nullptr) fail("opendir");
  while (const dirent* entry = readdir(folder)) {
    if (is_page(entry->d_name)) pages.emplace_back(entry->d_name);
  }
  closedir(folder);

  const int log = open("floor-log.csv", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (log < 0) fail("floor-log.csv");
  static const char k_line[] = "<tr><td>row</td></tr>\r\n";
  for (const std::string& page : pages) {
    if (read_pages) {
      const int in = open(page.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (in < 0 || fstat(in, &info) != 0) fail(page);
      const auto size = static_cast<std::size_t>(info.st_size);
      char* bytes = static_cast<char*>(std::malloc(size + 1));
      if (bytes == nullptr || read(in, bytes, size) != static_cast<ssize_t>(size)) fail(page);
      close(in);
      std::free(bytes);
    }

    const std::string row = page.substr(0, page.rfind('.')) + ".txt";
    if (!create_row(row, std::string_view(k_line, sizeof k_line - 1), unnamed_first)) fail(row);

    const std::string record = page + ",1,1\r\n";
    if (write(log, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
      fail("log");
  }
  return close(log) == 0 ? 0 : 1;
}
