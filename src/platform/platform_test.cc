// The platform's name folding, which decides when two names are one (common/listing.h): ASCII
// letters on POSIX, every letter as NTFS folds it on Windows, and nothing else touched on either;
// and what a folder's listing says each entry is, a link never followed; and when the process runs
// under a limit of its memory.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

TEST(folded_name, folds_the_letters_the_system_takes_for_one) {
  struct {
    const char* name;
    const char* posix;
    const char* windows;
  } const cases[] = {
      {"Page.HTM", "page.htm", "PAGE.HTM"},
      {"log_0001.csv", "log_0001.csv", "LOG_0001.CSV"},
      {"\xc3\xa9t\xc3\xa9.htm", "\xc3\xa9t\xc3\xa9.htm", "\xc3\x89T\xc3\x89.HTM"},  // été
      {"\xcf\x83.txt", "\xcf\x83.txt", "\xce\xa3.TXT"},                             // σ
      {"\xe3\x81\x82.htm", "\xe3\x81\x82.htm", "\xe3\x81\x82.HTM"},                 // あ
      {"[_]~.txt", "[_]~.txt", "[_]~.TXT"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(folded_name(c.name), c.windows) << c.name;
#else
    EXPECT_EQ(folded_name(c.name), c.posix) << c.name;
#endif
  }
}

TEST(list_folder_kinds, tells_folders_files_and_links_apart) {
  namespace fs = std::filesystem;
  enter_scratch_folder();
  const fs::path folder = "kinds";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.htm") << "a";
  std::map<std::string, folder_entry> expected = {{"sub", folder_entry::folder},
                                                  {"a.htm", folder_entry::other}};
#ifndef _WIN32
  // A link to a folder, one to a file and one that leads nowhere: each a link, never followed.
  fs::create_directory_symlink("sub", folder / "to_sub");
  fs::create_symlink("a.htm", folder / "to_a.htm");
  fs::create_symlink("gone", folder / "nowhere");
  expected.insert({{"to_sub", folder_entry::link},
                   {"to_a.htm", folder_entry::link},
                   {"nowhere", folder_entry::link}});
#endif
  std::vector<std::string> names;
  std::vector<folder_entry> kinds;
  ASSERT_TRUE(list_folder_kinds("kinds", &names, &kinds));
  ASSERT_EQ(names.size(), kinds.size());
  std::map<std::string, folder_entry> listed;
  for (std::size_t i = 0; i < names.size(); ++i) listed[names[i]] = kinds[i];
  EXPECT_EQ(listed, expected);
  int error_number = 0;
  EXPECT_FALSE(list_folder_kinds("no such folder", &names, &kinds, &error_number));
  EXPECT_NE(error_number, 0);
  fs::remove_all(folder);
}

// A limit of the data, however high, counts; the test's own limits come back after it.
TEST(memory_limited, under_a_limit_of_address_space_or_data) {
#ifdef _WIN32
  EXPECT_FALSE(memory_limited());
#else
  rlimit address_space{};
  rlimit data{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &address_space), 0);
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &data), 0);
  const bool limited = address_space.rlim_cur != RLIM_INFINITY || data.rlim_cur != RLIM_INFINITY;
  EXPECT_EQ(memory_limited(), limited);
  if (limited || data.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the tests run under a limit";
  rlimit high = data;
  high.rlim_cur = rlim_t{1} << 60;  // far beyond any allocation: only that there is one counts
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &high), 0);
  rlimit kept{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &kept), 0);
  // qemu-user takes a memory limit and keeps none, so as not to limit itself.
  if (kept.rlim_cur == RLIM_INFINITY) GTEST_SKIP() << "the system keeps no limit of the data";
  EXPECT_TRUE(memory_limited());
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &data), 0);
  EXPECT_FALSE(memory_limited());
#endif
}

}  // namespace
