// The platform's files as pages.
#include "reading/page_access.h"

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace {

struct platform_page_access final : page_access {
  int open(const std::string& name, std::uint64_t* size, int* error_number) override {
    return open_for_reading(name, size, error_number);
  }
  bool read(int page, char* buffer, std::uint64_t size, std::uint64_t* got,
            int* error_number) override {
    return read_file(page, buffer, size, got, error_number);
  }
  bool seek(int page, std::uint64_t offset) override { return seek_file(page, offset); }
  void close(int page) override { close_file(page); }
  char* allocate(std::uint64_t count) override {
    // Where size_t has 32 bits, a count of 2^32 + 16 would be cut to 16 by the cast and give a
    // buffer far too small; it gets nullptr instead.
    return count <= SIZE_MAX ? static_cast<char*>(std::malloc(static_cast<std::size_t>(count)))
                             : nullptr;
  }
  // Pairs with the malloc in allocate; a null buffer is let through.
  void release(char* buffer) override { std::free(buffer); }
};

}  // namespace

page_access& platform_pages() {
  // Built once, on the first call, even when threads race to it; it holds no fields, so sharing it
  // needs no lock here.
  static platform_page_access pages;
  return pages;
}
