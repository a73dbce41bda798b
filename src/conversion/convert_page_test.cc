// A page's conversion where it fails, against real files in the scratch folder: a page that
// cannot be opened, which comes after the previous page's flags are written, and a row file that
// cannot be written, which leaves the page's name in the log without flags. The log's own failed
// writes are run_log_test.cc's.
#include "conversion/convert_page.h"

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
#include <string>

#include "common/text_output.h"
#include "conversion/conversion_texts.h"
#include "platform/platform.h"
#include "scratch_folder.h"

namespace {

std::string contents(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

const taken_page k_read_here{page_source::read_now, nullptr};

#ifdef _WIN32
constexpr int k_no_such_file = ERROR_FILE_NOT_FOUND;
#else
constexpr int k_no_such_file = ENOENT;
#endif

TEST(convert_page, a_page_that_cannot_be_opened_comes_after_the_previous_pages_flags) {
  enter_scratch_folder();
  std::ofstream("opened.htm", std::ios::binary) << "";
  run_log log;
  failure log_failed;
  ASSERT_TRUE(open_run_log(log, &log_failed));
  conversion_failure failed;
  ASSERT_TRUE(convert_page("opened.htm", k_read_here, log, &failed));
  ASSERT_FALSE(log.pending.empty()) << "the flags are to be pending here";

  EXPECT_FALSE(convert_page("not there.htm", k_read_here, log, &failed));
  EXPECT_EQ(failed.step, failed_step::read_page);
  EXPECT_STREQ(failed.cause.call, "open_for_reading");
  EXPECT_EQ(failed.cause.error_number, k_no_such_file);
  EXPECT_EQ(failed.cause.path, "not there.htm");
  // The previous page's whole record, and nothing of the page that cannot be read.
  EXPECT_EQ(contents(log.name), to_crlf(k_log_header) + "opened.htm,0,0\r\n");
  EXPECT_TRUE(log.pending.empty());
  EXPECT_EQ(std::fclose(log.file), 0);
}

// Past a file-size limit that leaves room for the page's name in the log but not for its row.
TEST(convert_page, a_row_file_that_cannot_be_written_leaves_the_name_without_flags) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file-size limit (setrlimit)";
#else
  enter_scratch_folder();
  std::ofstream("unwritten.htm", std::ios::binary) << "";
  run_log log;
  failure log_failed;
  ASSERT_TRUE(open_run_log(log, &log_failed));
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit before = limit;
  limit.rlim_cur = log.end + 40;  // a row is a few hundred bytes
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  conversion_failure failed;
  const bool converted = convert_page("unwritten.htm", k_read_here, log, &failed);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(converted);
  EXPECT_EQ(failed.step, failed_step::write_row);
  release_interrupts();  // the row file's deferred-interrupt section comes back held
  EXPECT_STREQ(failed.cause.call, "create_atomically");
  EXPECT_EQ(failed.cause.error_number, EFBIG);
  EXPECT_EQ(failed.cause.path, "unwritten.txt");
  EXPECT_FALSE(std::filesystem::exists("unwritten.txt"));
  EXPECT_EQ(contents(log.name), to_crlf(k_log_header) + "unwritten.htm");
  EXPECT_EQ(std::fclose(log.file), 0);
#endif
}

}  // namespace
