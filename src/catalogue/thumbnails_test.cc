// The thumbnails' failures, against real files in the scratch folder: a file where cat/ is to be
// made, and a cat/ that is gone when the placeholder is stored; and a page's own thumbnail that is
// no JPEG, which is no failure and stores nothing; and what the readers of pages ask of cat/.
#include "catalogue/thumbnails.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(store_embedded_thumbnail, a_file_named_cat_is_the_folders_failure) {
  enter_scratch_folder();
  std::ofstream(k_cat_folder) << "a file";
  cat_folder cat;
  bool stored = true;
  failure failed;
  EXPECT_TRUE(store_embedded_thumbnail(cat, "1718000000001", "not a JPEG", &stored, &failed));
  EXPECT_FALSE(stored);
  EXPECT_FALSE(
      store_embedded_thumbnail(cat, "1718000000001", "\xFF\xD8\xFF\xE0\xFF\xD9", &stored, &failed));
  EXPECT_STREQ(failed.call, "make_folder");
#ifdef _WIN32
  EXPECT_EQ(failed.error_number, ERROR_ALREADY_EXISTS);
#else
  EXPECT_EQ(failed.error_number, EEXIST);
#endif
  EXPECT_EQ(reason_of(failed.error_number), error_reason::other);
  EXPECT_EQ(failed.path, k_cat_folder);
  EXPECT_FALSE(cat.made);
  fs::remove(k_cat_folder);
}

// Only a whole JPEG of 16 MiB at the most is stored: it begins FF D8 FF and ends FF D9.
TEST(store_embedded_thumbnail, stores_only_a_whole_jpeg_of_16_mib_at_the_most) {
  const std::string start = "\xFF\xD8\xFF\xE0";
  const std::string end = "\xFF\xD9";
  constexpr std::size_t k_16_mib = std::size_t{16} * 1024 * 1024;
  struct {
    const char* what;
    std::string bytes;
    bool stored;
  } const cases[] = {
      {"a whole JPEG", start + "JFIF" + end, true},
      {"the shortest whole JPEG", "\xFF\xD8\xFF" + end, true},
      {"FF D8 without FF after it", "\xFF\xD8" + std::string("\0\0JFIF", 6) + end, false},
      {"cut short: no end marker", start + "JFIF", false},
      {"a PNG", "\x89PNG\r\n\x1A\n" + end, false},
      {"empty", "", false},
      {"exactly 16 MiB", start + std::string(k_16_mib - start.size() - end.size(), 'x') + end,
       true},
      {"a byte over 16 MiB",
       start + std::string(k_16_mib - start.size() - end.size() + 1, 'x') + end, false},
  };
  for (const auto& c : cases) {
    enter_scratch_folder();
    cat_folder cat;
    bool stored = !c.stored;
    failure failed;
    ASSERT_TRUE(store_embedded_thumbnail(cat, "1718000000001", c.bytes, &stored, &failed))
        << c.what;
    EXPECT_EQ(stored, c.stored) << c.what;
    EXPECT_EQ(fs::exists("cat/1718000000001c.jpg"), c.stored) << c.what;
    if (c.stored) {
      EXPECT_EQ(fs::file_size("cat/1718000000001c.jpg"), c.bytes.size()) << c.what;
    }
    fs::remove_all(k_cat_folder);
  }
}

// What cat/ holds under the name, as the readers of pages ask it: only a whole thumbnail, or a file
// that is no JPEG at all (not the catalogue's), is surely not wanted; a cut one is made again, and
// a folder or no file at all is thumbnail_wanted's to tell.
TEST(thumbnail_maybe_wanted, false_only_for_a_file_the_catalogue_keeps) {
  const std::string whole = "\xFF\xD8\xFF\xE0JFIF\xFF\xD9";
  struct {
    const char* what;
    std::optional<std::string> file;  // nullopt: none; "/": a folder
    bool maybe;
  } const cases[] = {
      {"no file", std::nullopt, true},
      {"a whole JPEG", whole, false},
      {"a JPEG cut short", "\xFF\xD8\xFF\xE0JF", true},
      {"an empty file", "", true},
      {"the start of a JPEG's start", "\xFF\xD8", true},
      {"a file that is no JPEG", "a note", false},
      {"a folder", "/", true},
  };
  for (const auto& c : cases) {
    enter_scratch_folder();
    fs::create_directory(k_cat_folder);
    const std::string path = std::string(k_cat_folder) + "/1718000000001c.jpg";
    if (c.file == "/") {
      fs::create_directory(path);
    } else if (c.file) {
      std::ofstream(path, std::ios::binary) << *c.file;
    }
    EXPECT_EQ(thumbnail_maybe_wanted("1718000000001"), c.maybe) << c.what;
    // Asking changes nothing.
    EXPECT_EQ(fs::exists(path), c.file.has_value()) << c.what;
    if (c.file && c.file != "/") {
      EXPECT_EQ(fs::file_size(path), c.file->size()) << c.what;
    }
    fs::remove_all(k_cat_folder);
  }
}

// cat/ was listed, and is gone by the time the placeholder for a row without an image is stored.
TEST(add_thumbnails, a_thumbnail_that_cannot_be_written_says_which) {
  enter_scratch_folder();
  ASSERT_FALSE(fs::exists(k_cat_folder));
  cat_folder cat{.made = true};
  std::vector<catalogue_row> rows = {
      {.page = "a.htm", .row_file = "a.txt", .bytes = "", .image_name = "", .number = 0}};
  thumbnail_counts counts;
  failure failed;
  EXPECT_FALSE(add_thumbnails(rows, group_saves(rows), cat, &counts, &failed));
  EXPECT_STREQ(failed.call, "create_atomically");
#ifdef _WIN32
  EXPECT_EQ(failed.error_number, ERROR_PATH_NOT_FOUND);
#else
  EXPECT_EQ(failed.error_number, ENOENT);
#endif
  EXPECT_EQ(failed.path, "cat/c.jpg");
  EXPECT_FALSE(fs::exists(k_cat_folder));
}

}  // namespace
