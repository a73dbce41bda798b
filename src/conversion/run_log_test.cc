// The log's writes that fail, past a file-size limit: the log is cut back to its last whole name
// or record, and the failure says which call failed and why.
#include "conversion/run_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#endif

#include <fstream>
#include <string>

#include "common/text_output.h"
#include "conversion/conversion_texts.h"
#include "scratch_folder.h"

namespace {

#ifndef _WIN32
std::string contents(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}
#endif

TEST(append_to_log, a_write_that_fails_is_cut_back_and_says_why) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a file-size limit (setrlimit)";
#else
  enter_scratch_folder();
  struct {
    const char* what;
    const char* pending;  // the previous page's flags, pending
    std::uint64_t room;   // bytes past the header the limit leaves
    const char* kept;     // what the log holds past the header afterwards
  } const cases[] = {
      {"part of a name", "", 5, ""},
      {"the pending flags and part of a name", ",1,0\r\n", 9, ",1,0\r\n"},
      {"part of the pending flags", ",1,0\r\n", 3, ""},
  };
  for (const auto& c : cases) {
    run_log log;
    failure failed;
    ASSERT_TRUE(open_run_log(log, &failed)) << c.what;
    ASSERT_TRUE(append_pending(log, c.pending, &failed)) << c.what;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = log.end + c.room;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool appended = append_to_log(log, "next page.htm", &failed);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(appended) << c.what;
    EXPECT_STREQ(failed.call, "fwrite") << c.what;
    EXPECT_EQ(failed.error_number, EFBIG) << c.what;
    EXPECT_EQ(failed.path, log.name) << c.what;
    EXPECT_EQ(contents(log.name), to_crlf(k_log_header) + c.kept) << c.what;
    EXPECT_EQ(std::fclose(log.file), 0) << c.what;
  }
#endif
}

}  // namespace
