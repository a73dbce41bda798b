// How pages are reached and their bytes held: the platform's files and the C allocator in the
// programs, pages made up in memory in the tests. Both programs read pages only through this.
#ifndef MORIVANE_READING_PAGE_ACCESS_H_
#define MORIVANE_READING_PAGE_ACCESS_H_

#include <cstdint>
#include <string>

// Called on the read-ahead's workers, several at once, and on the thread that takes the pages.
struct page_access {
  // A page open for reading and its size, as open_for_reading; -1 when it cannot be opened, with
  // the system's error in `error_number` when given.
  virtual int open(const std::string& name, std::uint64_t* size, int* error_number = nullptr) = 0;
  // As read_file: fewer bytes than `size` when the page shrank, false on a read error.
  virtual bool read(int page, char* buffer, std::uint64_t size, std::uint64_t* got,
                    int* error_number = nullptr) = 0;
  // As seek_file: the next read begins `offset` bytes from the page's start.
  virtual bool seek(int page, std::uint64_t offset) = 0;
  virtual void close(int page) = 0;
  // A buffer of `count` bytes, or nullptr when there is none to be had.
  virtual char* allocate(std::uint64_t count) = 0;
  virtual void release(char* buffer) = 0;

 protected:
  page_access() = default;
  page_access(const page_access&) = default;
  page_access& operator=(const page_access&) = default;
  ~page_access() = default;
};

// The platform's files and the C allocator.
page_access& platform_pages();

#endif  // MORIVANE_READING_PAGE_ACCESS_H_
