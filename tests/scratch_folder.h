// The folder the unit tests that name files work in: one for the whole run of the test binary,
// made on first use and removed when the binary ends. A run takes the folder it works in once per
// process (its listing, common/listing.h; on Windows the platform layer its path too), so every
// test that creates files through them enters this folder first, and each uses names of its own.
#ifndef MORIVANE_TESTS_SCRATCH_FOLDER_H_
#define MORIVANE_TESTS_SCRATCH_FOLDER_H_

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

inline void enter_scratch_folder() {
  namespace fs = std::filesystem;
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const fs::path* const folder = [] {
    fs::path made;
    std::random_device random;
    do {
      made = fs::temp_directory_path() / ("morivane-unit-" + std::to_string(random()));
    } while (!fs::create_directory(made));
    return new fs::path(made);
  }();
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             fs::current_path(fs::temp_directory_path(), ignored);
             fs::remove_all(*folder, ignored);
           }) == 0;
  }();
  (void)removed_at_exit;
  fs::current_path(*folder);
}

#endif  // MORIVANE_TESTS_SCRATCH_FOLDER_H_
