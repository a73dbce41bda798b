// Splitting names, forming their numbered candidates, creating a file under a name that appears
// only after the existence test, and the failures a create or a store hands back. The search for a
// free name against a real directory is otherwise covered by the end-to-end tests.
#include "common/naming.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#endif

#include <filesystem>
#include <fstream>

#include "common/listing.h"
#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

TEST(split_file_name, splits_at_the_last_dot) {
  struct {
    const char* name;
    const char* base;
    const char* extension;
    bool has_dot;
  } const cases[] = {
      {"foo.htm", "foo", "htm", true},
      {"a.b.htm", "a.b", "htm", true},
      {".htm", "", "htm", true},
      {"trailing.", "trailing", "", true},
      {"plain", "plain", "", false},
      {"\x83\x5c.htm", "\x83\x5c", "htm", true},  // a 0x5C trail byte is just a byte
  };
  for (const auto& c : cases) {
    const name_parts parts = split_file_name(c.name);
    EXPECT_EQ(parts.base, c.base) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(parts.has_dot, c.has_dot) << c.name;
  }
}

TEST(numbered_name, pads_to_four_digits_and_keeps_the_first_parts) {
  const name_parts log = split_file_name("log.csv");
  EXPECT_EQ(numbered_name(log, 1), "log_0001.csv");
  EXPECT_EQ(numbered_name(log, 9999), "log_9999.csv");
  EXPECT_EQ(numbered_name(log, 10000), "log_10000.csv");
  EXPECT_EQ(numbered_name(split_file_name("a.b.txt"), 2), "a.b_0002.txt");
  EXPECT_EQ(numbered_name(split_file_name(".txt"), 1), "_0001.txt");
  EXPECT_EQ(numbered_name(split_file_name("plain"), 3), "plain_0003");
}

// A name may already be as long as the system allows (255 bytes on POSIX, 255 UTF-16 units on
// Windows): its numbered names lose characters from the base's end, never from a folder before it.
TEST(numbered_name, shortens_the_base_where_the_number_would_not_fit) {
  const std::string longest(251, 'n');  // with ".txt" a name of 255 bytes, and of 255 units
  EXPECT_EQ(numbered_name(split_file_name(longest + ".txt"), 1),
            std::string(246, 'n') + "_0001.txt");
  EXPECT_EQ(numbered_name(split_file_name(longest + ".txt"), 10000),
            std::string(245, 'n') + "_10000.txt");
  EXPECT_EQ(numbered_name(split_file_name("htm/" + longest + ".txt"), 1),
            "htm/" + std::string(246, 'n') + "_0001.txt");
  EXPECT_EQ(numbered_name(split_file_name(longest), 1), std::string(250, 'n') + "_0001");
  EXPECT_EQ(numbered_name(split_file_name(std::string(200, 'n') + ".txt"), 1),
            std::string(200, 'n') + "_0001.txt");

  // 84 characters of three bytes each: too long for POSIX once numbered, short for Windows.
  std::string japanese;
  for (int i = 0; i < 84; ++i) japanese += "\xe3\x81\x82";  // あ
#ifdef _WIN32
  EXPECT_EQ(numbered_name(split_file_name(japanese + ".txt"), 1), japanese + "_0001.txt");
#else
  EXPECT_EQ(numbered_name(split_file_name(japanese + ".txt"), 1),
            japanese.substr(0, std::size_t{82} * 3) + "_0001.txt");
#endif
}

std::string contents(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A file that another program creates after the existence test must not be overwritten; the next
// number of the same sequence is taken instead, by a create and by a store alike.
TEST(create_unique_file, skips_a_name_that_appears_after_the_existence_test) {
  enter_scratch_folder();
  EXPECT_FALSE(name_is_taken("late.txt"));
  std::ofstream("late.txt") << "someone else's";

  std::string name = "late.txt";
  failure failed;
  std::FILE* file = create_unique_file(name, &failed);
  ASSERT_NE(file, nullptr) << failed.call << " " << failed.error_number;
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_EQ(name, "late_0001.txt");
  EXPECT_EQ(contents("late.txt"), "someone else's");

  std::ofstream("stored late.txt") << "someone else's";
  name = "stored late.txt";
  ASSERT_TRUE(store_unique_file(name, "mine", &failed))
      << failed.call << " " << failed.error_number;
  EXPECT_EQ(name, "stored late_0001.txt");
  EXPECT_EQ(contents("stored late.txt"), "someone else's");
  EXPECT_EQ(contents("stored late_0001.txt"), "mine");
}

#ifdef _WIN32
constexpr int k_no_such_folder = ERROR_PATH_NOT_FOUND;
#else
constexpr int k_no_such_folder = ENOENT;
#endif

// A create or a store that fails hands back the platform's call, the system's error and the name.
TEST(create_unique_file, a_failure_says_which_call_failed_why_and_on_what) {
  enter_scratch_folder();
  struct {
    const char* what;
    bool store;
    const char* call;
  } const cases[] = {
      {"a create", false, "create_new_file"},
      {"a store", true, "create_atomically"},
  };
  for (const auto& c : cases) {
    std::string name = "no such folder/row.txt";
    failure failed;
    const bool made = c.store ? store_unique_file(name, "row", &failed)
                              : create_unique_file(name, &failed) != nullptr;
    EXPECT_FALSE(made) << c.what;
    EXPECT_STREQ(failed.call, c.call) << c.what;
    EXPECT_EQ(failed.error_number, k_no_such_folder) << c.what;
    EXPECT_EQ(failed.path, "no such folder/row.txt") << c.what;
  }
}

// A store whose write fails, here at a file-size limit, leaves no file behind and says why.
TEST(store_unique_file, a_write_that_fails_leaves_nothing_and_says_why) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file-size limit (setrlimit)";
#else
  enter_scratch_folder();
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit before = limit;
  limit.rlim_cur = 16;
  // Past the limit a write fails with EFBIG rather than the signal ending the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string name = "too long.txt";
  failure failed;
  const bool stored = store_unique_file(name, std::string(100, 'x'), &failed);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(stored);
  EXPECT_STREQ(failed.call, "create_atomically");
  EXPECT_EQ(failed.error_number, EFBIG);
  EXPECT_EQ(failed.path, "too long.txt");
  EXPECT_FALSE(std::filesystem::exists("too long.txt"));
#endif
}

}  // namespace
