// Telling which run wrote a row file, which of a page's row files is taken, and the catalogue's
// order.
#include "catalogue/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/common_texts.h"
#include "common/row_format.h"
#include "one_file_saves.h"
#include "scratch_folder.h"

namespace {

// The places an entry fills in morivane's row: its own <tr> and the end of the thumbnail's <img>.
TEST(entry, row_template_has_the_places_an_entry_fills) {
  const std::string_view format = k_row_format;
  EXPECT_TRUE(format.starts_with("<tr "));
  EXPECT_TRUE(format.ends_with("</tr>\n"));
  EXPECT_NE(format.find("%sc.jpg\" border=0>"), std::string_view::npos);
}

TEST(row_number, tells_the_run_from_the_name) {
  struct {
    const char* row_file;
    const char* page;
    long number;
  } const cases[] = {
      {"foo.txt", "foo.htm", 0},
      {"foo_0001.txt", "foo.htm", 1},
      {"foo_0012.txt", "foo.html", 12},
      {"foo_10000.txt", "foo.htm", 10000},
      {"foo.TXT", "foo.htm", 0},
      {"a.b_0003.txt", "a.b.htm", 3},
      {"foo_001.txt", "foo.htm", -1},
      {"foo_x001.txt", "foo.htm", -1},
      {"renamed.txt", "foo.htm", -1},
      {"foo-0001.txt", "foo.htm", -1},
      {"foo_0001.txt", "foo_0001.htm", 0},  // the page's own name holds the number
      {"fo_0001.txt", "foo.htm", -1},       // shortened where nothing had to be
      {"foo_00000000000000000001.txt", "foo.htm", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(row_number(c.row_file, c.page), c.number) << c.row_file << " of " << c.page;
  }
  // A page name at the system's limit: morivane shortens the numbered names' base to fit.
  const std::string base(251, 'a');
  EXPECT_EQ(row_number(base + ".txt", base + ".htm"), 0);
  EXPECT_EQ(row_number(base.substr(0, 246) + "_0001.txt", base + ".htm"), 1);
  EXPECT_EQ(row_number(base.substr(0, 245) + "_10000.txt", base + ".htm"), 10000);
  EXPECT_EQ(row_number(std::string(246, 'b') + "_0001.txt", base + ".htm"), -1);
}

TEST(order_rows, newest_image_first_then_those_without_by_name) {
  const auto make = [](const char* page, const char* image) {
    return catalogue_row{
        .page = page, .row_file = "", .bytes = "", .image_name = image, .number = 0};
  };
  std::vector<catalogue_row> rows = {make("b.htm", ""),
                                     make("old.htm", "1000000000001"),
                                     make("_x.htm", ""),
                                     make("A.htm", ""),
                                     make("new.htm", "1999999999999"),
                                     make("same2.htm", "1500000000000"),
                                     make("same1.htm", "1500000000000")};
  order_rows(rows);
  std::vector<std::string> pages(rows.size());
  std::ranges::transform(rows, pages.begin(), &catalogue_row::page);
  // NTFS's order: "_" after the letters, which compare as upper case.
  EXPECT_EQ(pages, (std::vector<std::string>{"new.htm", "same1.htm", "same2.htm", "old.htm",
                                             "A.htm", "b.htm", "_x.htm"}));
}

// Two row files of one page with the same number, a.txt and a.TXT (only POSIX holds both): the
// same one is taken whichever the listing gives first, as the order is the file system's.
TEST(gather_rows, takes_the_same_of_two_equal_row_files_in_any_listing_order) {
#ifdef _WIN32
  GTEST_SKIP() << "needs two names that differ only in letter case";
#else
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  char pattern[] = "/tmp/morivane-rows-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  fs::create_directory(folder / "htm");
  const auto write = [&](const char* name, std::string_view line) {
    std::string bytes = format_row("a.htm", "", line);
    bytes.insert(bytes.size() - 1, "\r");
    std::ofstream(folder / "htm" / name, std::ios::binary) << bytes;
  };
  std::ofstream(folder / "htm" / "a.htm", std::ios::binary) << "";
  write("a.txt", "lower");
  write("a.TXT", "upper");
  fs::current_path(folder);
  std::vector<std::string> chosen;
  for (const std::vector<std::string>& listing :
       {std::vector<std::string>{"a.htm", "a.txt", "a.TXT"},
        std::vector<std::string>{"a.TXT", "a.htm", "a.txt"}}) {
    const std::optional<gathered_rows> gathered = gather_rows(listing);
    ASSERT_TRUE(gathered);
    const std::vector<catalogue_row>& rows = gathered->rows;
    EXPECT_EQ(gathered->counts.older, 1);
    EXPECT_EQ(rows.size(), 1U);
    if (!rows.empty()) chosen.push_back(rows[0].row_file);
  }
  fs::current_path(start);
  fs::remove_all(folder);
  // The later in NTFS's order, where "a.TXT" comes first (by bytes, the names being equal
  // otherwise).
  EXPECT_EQ(chosen, (std::vector<std::string>{"a.txt", "a.txt"}));
#endif
}

// Two single-file saves holding different thumbnails for one image name, listed in either order:
// the one first in name order gives it, the one the catalogue lists first; a page without an image
// name after them asks for none.
TEST(gather_rows, the_first_page_by_name_gives_a_shared_embedded_thumbnail) {
  namespace fs = std::filesystem;
  enter_scratch_folder();
  const fs::path folder = fs::current_path();
  fs::create_directories(folder / "htm");
  const auto save = [&](const char* name, const char* data) {
    std::ofstream(folder / "htm" / name, std::ios::binary)
        << "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\"><img "
           "src=\"data:image/jpeg;base64,"
        << data << "\"></a><blockquote>line<br></blockquote>";
  };
  save("b.html", "/9j/Ag==");  // FF D8 FF 02
  save("a.html", "/9j/AQ==");  // FF D8 FF 01
  std::ofstream(folder / "htm" / "c.html", std::ios::binary) << "<blockquote>no picture<br>";
  for (const std::vector<std::string>& listing :
       {std::vector<std::string>{"b.html", "a.html", "c.html"},
        std::vector<std::string>{"c.html", "a.html", "b.html"}}) {
    std::vector<std::pair<std::string, std::string>> stored;
    const embedded_thumbnails embedded{
        .wanted =
            [&](std::string_view image) { return stored.empty() || image != stored[0].first; },
        .store =
            [&](const std::string& image, std::string_view bytes, bool* was_stored,
                failure* /*failed*/) {
              stored.emplace_back(image, bytes);
              *was_stored = true;
              return true;
            }};
    const std::optional<gathered_rows> gathered = gather_rows(listing, &embedded);
    ASSERT_TRUE(gathered);
    EXPECT_EQ(gathered->rows.size(), 3U);
    EXPECT_EQ(
        stored,
        (std::vector<std::pair<std::string, std::string>>{{"1718000000001", "\xFF\xD8\xFF\x01"}}));
  }
  fs::remove_all(folder / "htm");
}

// Pages saved as one file, many more than the pages read ahead at once, each with a thumbnail of
// its own inside, two by two for the same image name (two saves of one thread), among folders named
// like pages. Whatever the readers of pages are told may be wanted (everything, nothing, some), the
// catalogue is asked on its own thread, for every page in name order, each after the page before
// stored its thumbnail: the first page of each two gives it.
TEST(gather_rows, asks_and_stores_page_after_page_on_its_own_thread) {
  namespace fs = std::filesystem;
  enter_scratch_folder();
  const fs::path folder = fs::current_path();
  fs::create_directories(folder / "htm");
  constexpr int k_pages = 300;
  std::vector<std::string> listing;
  std::vector<std::string> images;
  std::vector<std::pair<std::string, std::string>> first_of_two;
  for (int i = k_pages - 1; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d.html", i);
    listing.emplace_back(name);
  }
  for (int i = 0; i < k_pages; ++i) {
    const std::string image = "17180000" + std::to_string(10000 + i / 2);
    const std::string thumbnail =
        "\xFF\xD8\xFF" + std::string(1, static_cast<char>(i)) + "\xFF\xD9";
    images.push_back(image);
    if (i % 2 == 0) first_of_two.emplace_back(image, thumbnail);
    std::ofstream(folder / "htm" / listing[static_cast<std::size_t>(k_pages - 1 - i)],
                  std::ios::binary)
        << "<a href=\"https://may.2chan.net/b/src/" << image
        << ".jpg\"><img src=\"data:image/jpeg;base64," << base64_in_lines(thumbnail, "")
        << "\"></a><blockquote>page " << i << "<br></blockquote>";
  }
  for (const char* page : {"d1.htm", "p100x.html", "z.htm"}) {
    fs::create_directory(folder / "htm" / page);
    listing.emplace_back(page);
  }
  const std::thread::id own = std::this_thread::get_id();
  const std::function<bool(std::string_view)> told[] = {
      {},
      [](std::string_view /*image*/) { return true; },
      [](std::string_view /*image*/) { return false; },  // every page read again at its turn
      [](std::string_view image) { return image.back() % 3 == 0; },
  };
  for (const auto& maybe_wanted : told) {
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::string>> stored;
    bool on_other_thread = false;
    const embedded_thumbnails embedded{
        .wanted =
            [&](std::string_view image) {
              on_other_thread = on_other_thread || std::this_thread::get_id() != own;
              asked.emplace_back(image);
              return std::ranges::none_of(stored, [&](const auto& s) { return s.first == image; });
            },
        .store =
            [&](const std::string& image, std::string_view bytes, bool* was_stored,
                failure* /*failed*/) {
              on_other_thread = on_other_thread || std::this_thread::get_id() != own;
              stored.emplace_back(image, bytes);
              *was_stored = true;
              return true;
            },
        .maybe_wanted = maybe_wanted};
    const std::optional<gathered_rows> gathered = gather_rows(listing, &embedded);
    ASSERT_TRUE(gathered);
    EXPECT_EQ(gathered->rows.size(), static_cast<std::size_t>(k_pages));
    EXPECT_EQ(gathered->counts.from_pages, k_pages);
    EXPECT_EQ(gathered->counts.unreadable, 3);
    EXPECT_FALSE(on_other_thread);
    EXPECT_EQ(asked, images);
    EXPECT_EQ(stored, first_of_two);
    int embedded_rows = 0;
    for (const catalogue_row& row : gathered->rows) {
      const bool first = row.posts.find("page ") != std::string::npos &&
                         std::stoi(row.posts.substr(row.posts.find("page ") + 5)) % 2 == 0;
      EXPECT_EQ(row.embedded, first) << row.page;
      embedded_rows += row.embedded ? 1 : 0;
    }
    EXPECT_EQ(embedded_rows, k_pages / 2);
  }
  fs::remove_all(folder / "htm");
}

// A thumbnail that cannot be written stops the gathering at its page: the pages after it, read
// ahead or not, store nothing.
TEST(gather_rows, a_thumbnail_that_cannot_be_stored_stops_at_its_page) {
  namespace fs = std::filesystem;
  enter_scratch_folder();
  const fs::path folder = fs::current_path();
  fs::create_directories(folder / "htm");
  std::vector<std::string> listing;
  std::vector<std::string> until_failure;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%03d.html", i);
    listing.emplace_back(name);
    const std::string image = "17180000" + std::to_string(10000 + i);
    if (i <= 60) until_failure.push_back(image);
    std::ofstream(folder / "htm" / name, std::ios::binary)
        << "<a href=\"https://may.2chan.net/b/src/" << image
        << ".jpg\"><img src=\"data:image/jpeg;base64,/9j/AQ==\"></a><blockquote>x<br>";
  }
  std::vector<std::string> stores;
  const embedded_thumbnails embedded{
      .wanted = [](std::string_view /*image*/) { return true; },
      .store =
          [&](const std::string& image, std::string_view /*bytes*/, bool* was_stored,
              failure* failed) {
            stores.push_back(image);
            *was_stored = true;
            if (stores.size() <= 60) return true;
            *failed = {"create_atomically", 28, "cat/" + image + "c.jpg"};
            return false;
          }};
  failure failed;
  EXPECT_FALSE(gather_rows(listing, &embedded, &failed));
  EXPECT_EQ(stores, until_failure);
  EXPECT_EQ(failed.path, "cat/1718000010060c.jpg");
  fs::remove_all(folder / "htm");
}

// The board extension's self-contained save past the size up to which pages are read whole, a
// reply's image of that size beside the opening post's thumbnail in its template at the end, or
// right after the posts. The page is read on for it when the catalogue wants it, and its entry is
// the same either way.
TEST(gather_rows, a_large_page_is_read_on_for_the_thumbnail_it_keeps_after_its_posts) {
  namespace fs = std::filesystem;
  enter_scratch_folder();
  const fs::path folder = fs::current_path();
  fs::create_directories(folder / "htm");
  const std::string opening = "\xFF\xD8\xFF\xE0 opening";
  const shown_image opening_image = {"https://may.2chan.net/b/thumb/1718000000001s.jpg", opening};
  const shown_image reply_image = {"https://may.2chan.net/b/src/1718000000002.jpg",
                                   "\xFF\xD8\xFF\xE0" + std::string(k_longest_counted_page, 'r')};
  for (const bool opening_last : {true, false}) {
    const std::string page = template_embedded_page(
        "<html><head><title>t</title></head><body><a href=\"https://may.2chan.net/b/src/"
        "1718000000001.jpg\"><img src=\"https://may.2chan.net/b/thumb/1718000000001s.jpg\"></a>"
        "<blockquote>line<br></blockquote><blockquote>a reply</blockquote></body></html>",
        opening_last ? std::vector<shown_image>{reply_image, opening_image}
                     : std::vector<shown_image>{opening_image, reply_image},
        template_reference::empty_src);
    ASSERT_GT(page.size(), k_longest_counted_page);
    std::ofstream(folder / "htm" / "big.html", std::ios::binary) << page;
    for (const bool wanted : {true, false}) {
      std::vector<std::pair<std::string, std::string>> stored;
      const embedded_thumbnails embedded{
          .wanted = [&](std::string_view /*image*/) { return wanted; },
          .store =
              [&](const std::string& image, std::string_view bytes, bool* was_stored,
                  failure* /*failed*/) {
                stored.emplace_back(image, bytes);
                *was_stored = true;
                return true;
              }};
      const std::optional<gathered_rows> gathered = gather_rows({"big.html"}, &embedded);
      ASSERT_TRUE(gathered);
      ASSERT_EQ(gathered->rows.size(), 1U);
      const catalogue_row& row = gathered->rows[0];
      const std::string what =
          std::string(opening_last ? "last" : "first") + (wanted ? ", wanted" : ", not wanted");
      EXPECT_EQ(row.image_name, "1718000000001") << what;
      EXPECT_EQ(row.details.board, "may/b") << what;
      EXPECT_EQ(row.details.replies, -1) << what;
      EXPECT_EQ(row.embedded, wanted) << what;
      using stores = std::vector<std::pair<std::string, std::string>>;
      const stores expected = wanted ? stores{{"1718000000001", opening}} : stores{};
      EXPECT_EQ(stored, expected) << what;
    }
  }
  fs::remove_all(folder / "htm");
}

}  // namespace
