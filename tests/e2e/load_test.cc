// Size and load: a page beyond 2 GiB, the same under an address-space limit, and one run over
// 100,000 pages. They need gigabytes of memory and a minute, so they carry the CTest label load
// and run on their own (ctest --preset load). The 100,000-page run holds the program's peak memory
// to a bound, and prints it.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <iterator>

#include "case_name.h"
#include "harness.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

// 2.5 GiB: more than a signed 32-bit count holds. The sparse page starts with an image name and a
// blockquote, and the rest is zero bytes, which the scan walks through to the end.
constexpr std::uint64_t k_big_page_size = std::uint64_t{5} << 29;

std::vector<e2e_case> big_page_cases() {
  return {
      {.what = "a sparse page of 2.5 GiB",
       .setup = {.before = {}, .sparse_page_size = k_big_page_size, .sparse_page_head = k_page},
       .expect = {.out = full_run(1),
                  .after = {{"big.txt", row("big.htm", k_image, k_page_row_line)},
                            {"log.csv", log_file("big.htm,1,1\n")}}}},
      {.what = "a sparse page of 2.5 GiB under a 1 GiB address-space limit",
       .setup = {.before = {},
                 .sparse_page_size = k_big_page_size,
                 .sparse_page_head = k_page,
                 .run = {.address_space_limit = std::uint64_t{1} << 30}},
       .expect = {.out = k_started,
                  .err = "malloc error (3).\r\n",
                  .status = 253,
                  .after = {{"log.csv", log_file("") + "big.htm"}}},
       .platforms = runs_on::posix,
       .posix_only_because = "needs an address-space limit, which Wine does not honour"},
  };
}

class big_page : public testing::TestWithParam<e2e_case> {};

TEST_P(big_page, run) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(size, big_page, testing::ValuesIn(big_page_cases()),
                         [](const testing::TestParamInfo<e2e_case>& info) {
                           return case_name(info.param.what);
                         });

// 100,000 small pages, each with its own image name and first line, in one run: every page has
// its row file and its record, and the records stand in the order of the search (byte order on
// POSIX, where the names are numbered so that it is also their numeric order).
constexpr int k_pages = 100000;

std::string page_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "p%06d.htm", number);
  return name;
}

std::string image_of(int number) {
  char image[16];
  std::snprintf(image, sizeof image, "%013d", number);
  return image;
}

std::string line_of(int number) { return "line " + std::to_string(number); }

TEST(load, one_hundred_thousand_pages) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (g_windows) {
    GTEST_SKIP() << "under Wine every existence test reads the whole folder: 100,000 pages "
                    "would take hours";
  }
  scratch folder;
  for (int i = 1; i <= k_pages; ++i) {
    write_file(folder.work / page_name(i), "<a href=\"" + image_of(i) + ".jpg\"><blockquote>" +
                                               line_of(i) + "<br>second</blockquote>");
  }

  const run_result result = run_program({}, "y\n\n", folder.work);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("peak memory of the run over %d pages: %ld KiB\n", k_pages, usage.ru_maxrss);
  RecordProperty("peak_memory_kib", static_cast<int>(usage.ru_maxrss));
  // What the run holds at its peak is the folder's listing (the pages' names and, as they are
  // written, their row files' names) and one page: about 19 MiB here. Twice that is a leak or a
  // copy of the listing per page, not noise. A sanitized build's allocator keeps far more.
  if (!g_sanitized) {
    EXPECT_LE(usage.ru_maxrss, 40L * 1024) << "KiB of peak memory over " << k_pages << " pages";
  }

  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(visible(result.out), visible(full_run(k_pages)));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);

  std::string records;
  int wrong_rows = 0;
  for (int i = 1; i <= k_pages; ++i) {
    const std::string name = page_name(i);
    records += name + ",1,1\n";
    const std::string row_name = name.substr(0, 7) + ".txt";
    if (read_file(folder.work / row_name) != row(name, image_of(i), line_of(i)) &&
        ++wrong_rows <= 5) {
      ADD_FAILURE() << "row file " << row_name;
    }
  }
  EXPECT_EQ(wrong_rows, 0);
  EXPECT_TRUE(read_file(folder.work / "log.csv") == log_file(records)) << "log.csv";
  // Nothing else: the pages, their row files and the log.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.work), fs::directory_iterator()),
            2 * k_pages + 1);
}

}  // namespace
