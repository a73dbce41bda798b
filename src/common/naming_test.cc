// Splitting names, forming their numbered candidates, and creating a file under a name that
// appears only after the existence test. The search for a free name against a real directory is
// otherwise covered by the end-to-end tests.
#include "common/naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/platform.h"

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

// The only test here that uses the current directory: the POSIX layer reads a directory once per
// process. A file that another program creates after the existence test must not be overwritten;
// the next number of the same sequence is taken instead.
TEST(create_unique_file, skips_a_name_that_appears_after_the_existence_test) {
  namespace fs = std::filesystem;
  const fs::path old_directory = fs::current_path();
  // A folder of its own, so that two runs side by side never meet.
  fs::path scratch;
  std::random_device random;
  do {
    scratch = fs::temp_directory_path() / ("morivane-naming-" + std::to_string(random()));
  } while (!fs::create_directory(scratch));
  fs::current_path(scratch);

  EXPECT_FALSE(name_is_taken("late.txt"));
  std::ofstream("late.txt") << "someone else's";

  std::string name = "late.txt";
  std::FILE* file = create_unique_file(name, "unexpected failure\n");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_EQ(name, "late_0001.txt");
  std::ifstream late("late.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(late), {}), "someone else's");
  late.close();

  fs::current_path(old_directory);
  fs::remove_all(scratch);
}

}  // namespace
