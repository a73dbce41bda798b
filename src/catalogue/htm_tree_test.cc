// The parts of reading htm/'s tree that need no folder: which folders hold no pages, the order of
// paths, the encodings of a path's names, and where a page in a folder finds its thumbnail.
#include "catalogue/htm_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/thumbnails.h"
#include "common/name_encodings.h"
#include "text/name_order.h"

namespace {

TEST(is_files_folder, is_a_pages_own_folder_in_any_letter_case) {
  struct {
    const char* name;
    bool files;
  } const cases[] = {
      {"a_files", true}, {"12345_FILES", true}, {"ねこ_Files", true}, {"_files", false},
      {"files", false},  {"a_files2", false},   {"a-files", false},   {"thumbs", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_files_folder(c.name), c.files) << c.name;
}

TEST(path_before, orders_name_by_name_a_folders_pages_together) {
  // Name by name as NTFS orders names: the folder "a" before "a-b" and "A.htm", which it begins,
  // though "/" is below "-" and "." in bytes; a folder's pages together, its names differing only
  // in letter case by their bytes (B before b); a name before the same name's folder.
  const std::vector<std::string> expected = {"a/B/d.htm", "a/b/c.htm", "a/z.htm",
                                             "a-b/x.htm", "A.htm",     "a_b.htm",
                                             "b",         "b/a.htm",   "ねこ/a.htm"};
  std::vector<std::string> sorted = expected;
  std::reverse(sorted.begin(), sorted.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& x, const std::string& y) { return path_before(x, y); });
  EXPECT_EQ(sorted, expected);
  for (const std::string& path : expected) EXPECT_FALSE(path_before(path, path)) << path;
  // Without a "/" it is ntfs_before.
  EXPECT_EQ(path_before("x_1.htm", "xA.htm"), ntfs_before("x_1.htm", "xA.htm"));
  EXPECT_EQ(path_before("xA.htm", "x_1.htm"), ntfs_before("xA.htm", "x_1.htm"));
}

TEST(path_name_encodings, encodes_each_name_and_joins_them_with_slashes) {
  struct {
    const char* path;
    const char* link;
  } const cases[] = {
      {"a.htm", "a.htm"},
      {"jun/b/123.htm", "jun/b/123.htm"},
      {"x#y/a%b.htm", "x%23y/a%25b.htm"},
      // The Shift-JIS form of ねこ, in a folder's name as in a page's.
      {"ねこ/ねこ.htm", "\x82\xCB\x82\xB1/\x82\xCB\x82\xB1.htm"},
  };
  for (const auto& c : cases) {
    const name_encodings encodings = path_name_encodings(c.path);
    EXPECT_EQ(encodings.link, c.link) << c.path;
    EXPECT_EQ(encodings.log, page_name_encodings(c.path).log) << c.path;
  }
#ifndef _WIN32
  // A folder in no known encoding keeps its bytes, percent-encoded in the link, and leaves the
  // page's own name in Shift-JIS; the whole path as one name would have lost that.
  const name_encodings mixed = path_name_encodings("\xFF/ねこ.htm");
  EXPECT_EQ(mixed.link, "%FF/\x82\xCB\x82\xB1.htm");
  EXPECT_EQ(mixed.log, "\xFF/\x82\xCB\x82\xB1.htm");
#endif
}

TEST(thumbnail_sources, a_page_in_a_folder_looks_in_its_own_folder) {
  EXPECT_EQ(thumbnail_sources("a.htm", "1"),
            (std::vector<std::string>{"htm/a_files/1s.jpg", "htm/thumb/1s.jpg"}));
  EXPECT_EQ(thumbnail_sources("jun/b/123.html", "1"),
            (std::vector<std::string>{"htm/jun/b/123_files/1s.jpg", "htm/jun/b/thumb/1s.jpg",
                                      "htm/jun/b/thumbs/1s.jpg"}));
  EXPECT_EQ(thumbnail_sources("b/123/index.htm", "1"),
            (std::vector<std::string>{"htm/b/123/index_files/1s.jpg", "htm/b/123/thumb/1s.jpg",
                                      "htm/b/123/thumbs/1s.jpg"}));
}

}  // namespace
