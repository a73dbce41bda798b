// Drops files from the page cache, for the whole-run benchmark's cold runs: each named file is
// written back if need be and its cached pages let go (posix_fadvise POSIX_FADV_DONTNEED), so that
// the next read of it comes from the disk, as it does for a folder saved over months.
//   evict FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      std::perror(argv[i]);
      status = 1;
    }
    if (fd >= 0) close(fd);
  }
  return status;
}
