// The floor of morivane's file work, for the whole-run benchmark: exactly the system calls the
// work needs and nothing else. For every page of the current folder (*.htm and *.html), in the
// order the folder lists them: open it, take its size, read it whole, close it; create its row
// file (the page's name with .txt) exclusively, write one line, close it; append one record to a
// log kept open for the run. No scan, no formatting, no numbering, one thread.
//   floor            in the folder of pages; exits 1 on the first failure
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool is_page(std::string_view name) { return name.ends_with(".htm") || name.ends_with(".html"); }

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

}  // namespace

int main() {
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
    const int in = open(page.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || fstat(in, &info) != 0) fail(page);
    const auto size = static_cast<std::size_t>(info.st_size);
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    if (bytes == nullptr || read(in, bytes, size) != static_cast<ssize_t>(size)) fail(page);
    close(in);
    std::free(bytes);

    const std::string row = page.substr(0, page.rfind('.')) + ".txt";
    const int out = open(row.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 || write(out, k_line, sizeof k_line - 1) != sizeof k_line - 1) fail(row);
    if (close(out) != 0) fail(row);

    const std::string record = page + ",1,1\r\n";
    if (write(log, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
      fail("log");
  }
  return close(log) == 0 ? 0 : 1;
}
