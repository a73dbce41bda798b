// End-to-end tests: each case runs the built program in a fresh temporary folder, feeds its
// standard input through a pipe and compares every byte it printed on standard output and standard
// error, its exit status, and every entry of the folder afterwards (the harness is harness.h).
#include <pty.h>
#include <termios.h>

#include "case_name.h"
#include "harness.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

const std::string k_long_base(251, 'n');  // with ".htm" or ".txt" a name of 255 bytes, the limit

std::vector<e2e_case> make_cases() {
  std::vector<e2e_case> cases = {
      {"normal run over two pages",
       {{"a.htm", k_page}, {"b.htm", "<p>no image here</p><BLOCKQUOTE>only line"}},
       "y\n\n",
       full_run(2),
       "",
       0,
       {{"a.htm", k_page},
        {"b.htm", "<p>no image here</p><BLOCKQUOTE>only line"},
        {"a.txt", row("a.htm", k_image, "first")},
        {"b.txt", row("b.htm", "", "only line")},
        {"log.csv", log_file("a.htm,1,1\nb.htm,0,0\n")}}},
      {"answer yes", k_one_page, "yes\n\n", full_run(1), "", 0, k_one_page_done},
      {"answer upper-case Y", k_one_page, "Y\n\n", full_run(1), "", 0, k_one_page_done},
      {"answer N", k_one_page, "N\n", k_intro + k_prompt, "", 0, k_one_page},
      {"answer with a space before y", k_one_page, " y\n", k_intro + k_prompt, "", 0, k_one_page},
      {"answer empty line", k_one_page, "\n", k_intro + k_prompt, "", 0, k_one_page},
      {"end of input at the prompt", k_one_page, "", k_intro + k_prompt, "", 0, k_one_page, true},
      {"end of input at the closing wait", k_one_page, "y\n", full_run(1), "", 0, k_one_page_done,
       true},
      // A line that starts with a zero byte gives no answer, so the prompt comes again.
      {"zero byte answer asks again", k_one_page, std::string("\0\n", 2) + "y\n\n",
       k_intro + k_prompt + k_started.substr(k_intro.size()) + summary(1, "log.csv") + k_closing,
       "", 0, k_one_page_done},
      // The answer takes 11 bytes; the rest of the line is what the closing wait reads, so the
      // run ends although no further line ever comes (the input stays open).
      {"answer line over 11 bytes", k_one_page, "yes, please go on\n", full_run(1), "", 0,
       k_one_page_done},
      {"no pages",
       {{"notes.txt", "x"}},
       "y\n\n",
       k_started + k_no_pages + k_closing,
       "",
       0,
       {{"notes.txt", "x"}}},
      {"log.csv and log_0001.csv present",
       plus(k_one_page, {{"log.csv", "old"}, {"log_0001.csv", "older"}}), "y\n\n",
       full_run(1, "log_0002.csv"), "", 0,
       plus(k_one_page, {{"log.csv", "old"},
                         {"log_0001.csv", "older"},
                         {"a.txt", row("a.htm", k_image, "first")},
                         {"log_0002.csv", log_file("a.htm,1,1\n")}})},
      {"LOG.CSV in other case is taken", plus(k_one_page, {{"LOG.CSV", "old"}}), "y\n\n",
       full_run(1, "log_0001.csv"), "", 0,
       plus(k_one_page, {{"LOG.CSV", "old"},
                         {"a.txt", row("a.htm", k_image, "first")},
                         {"log_0001.csv", log_file("a.htm,1,1\n")}})},
      {"an empty page",
       {{"e.htm", ""}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"e.htm", ""}, {"e.txt", row("e.htm", "", "")}, {"log.csv", log_file("e.htm,0,0\n")}}},
      {"a.b.htm keeps its inner dot",
       {{"a.b.htm", k_page}, {"a.b.txt", "taken"}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"a.b.htm", k_page},
        {"a.b.txt", "taken"},
        {"a.b_0001.txt", row("a.b.htm", k_image, "first")},
        {"log.csv", log_file("a.b.htm,1,1\n")}}},
      {"a page named .htm",
       {{".htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{".htm", k_page},
        {".txt", row(".htm", k_image, "first")},
        {"log.csv", log_file(".htm,1,1\n")}}},
      {"upper-case extension is a page",
       {{"UP.HTM", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"UP.HTM", k_page},
        {"UP.txt", row("UP.HTM", k_image, "first")},
        {"log.csv", log_file("UP.HTM,1,1\n")}}},
      // Stops at the directory, after the pages before it; nothing of it reaches the log.
      {"a directory named like a page",
       {{"a.htm", k_page}, {"x.htm", k_dir}},
       "y\n\n",
       k_started + k_page_not_found,
       "",
       1,
       {{"a.htm", k_page},
        {"x.htm", k_dir},
        {"a.txt", row("a.htm", k_image, "first")},
        {"log.csv", log_file("a.htm,1,1\n")}}},
      {"a comma in the name is quoted in the log",
       {{"a,b.htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"a,b.htm", k_page},
        {"a,b.txt", row("a,b.htm", k_image, "first")},
        {"log.csv", log_file("\"a,b.htm\",1,1\n")}}},
      {"markup and URL delimiters in the name are escaped in the links",
       {{"Q&A #1 100%.htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"Q&A #1 100%.htm", k_page},
        {"Q&A #1 100%.txt", row("Q&amp;A %231 100%25.htm", k_image, "first")},
        {"log.csv", log_file("Q&A #1 100%.htm,1,1\n")}}},
      // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is a backslash to a naive reader.
      {"a Shift-JIS name passes through unchanged",
       {{sjis("ソース.htm"), k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{sjis("ソース.htm"), k_page},
        {sjis("ソース.txt"), row(sjis("ソース.htm"), k_image, "first")},
        {"log.csv", log_file(sjis("ソース.htm") + ",1,1\n")}}},
      {"Shift-JIS page text is copied into the row",
       {{"j.htm", sjis("<blockquote>\r\nこんにちは、\r\n表示<br>")}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"j.htm", sjis("<blockquote>\r\nこんにちは、\r\n表示<br>")},
        {"j.txt", row("j.htm", "", sjis("こんにちは、表示"))},
        {"log.csv", log_file("j.htm,0,1\n")}}},

      // --- Cases that rely on one platform's names or limits ---
      {"a double quote in the name",
       {{"say \"hi\".htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"say \"hi\".htm", k_page},
        {"say \"hi\".txt", row("say &quot;hi&quot;.htm", k_image, "first")},
        {"log.csv", log_file("\"say \"\"hi\"\".htm\",1,1\n")}},
       false,
       runs_on::posix},
      {"a question mark in the name",
       {{"why?.htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"why?.htm", k_page},
        {"why?.txt", row("why%3F.htm", k_image, "first")},
        {"log.csv", log_file("why?.htm,1,1\n")}},
       false,
       runs_on::posix},
      // Both names take part; the row file created for the first makes the second's taken.
      {"FOO.HTM and foo.htm",
       {{"FOO.HTM", k_page}, {"foo.htm", "<blockquote>second page<br>"}},
       "y\n\n",
       full_run(2),
       "",
       0,
       {{"FOO.HTM", k_page},
        {"foo.htm", "<blockquote>second page<br>"},
        {"FOO.txt", row("FOO.HTM", k_image, "first")},
        {"foo_0001.txt", row("foo.htm", "", "second page")},
        {"log.csv", log_file("FOO.HTM,1,1\nfoo.htm,0,1\n")}},
       false,
       runs_on::posix},
      {"a .html page is not a page here",
       {{"x.html", k_page}},
       "y\n\n",
       k_started + k_no_pages + k_closing,
       "",
       0,
       {{"x.html", k_page}},
       false,
       runs_on::posix},
      // Windows matches the pattern against short 8.3 names too, and X~1.HTM stands for x.html.
      {"a .html page is a page on Windows",
       {{"x.html", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"x.html", k_page},
        {"x.txt", row("x.html", k_image, "first")},
        {"log.csv", log_file("x.html,1,1\n")}},
       false,
       runs_on::windows},
      {"a name the system rejects stops at its row file",
       {{k_long_base + ".htm", k_page}, {k_long_base + ".txt", "taken"}},
       "y\n\n",
       k_started + k_row_failed,
       "",
       1,
       {{k_long_base + ".htm", k_page},
        {k_long_base + ".txt", "taken"},
        {"log.csv", k_log_header + k_long_base + ".htm"}},
       false,
       runs_on::posix},
      {"a row that cannot be written stops the run",
       {{"a.htm", "<blockquote>" + std::string(100, 'w') + "<br>"}, {"b.htm", k_page}},
       "y\n\n",
       k_started + k_row_failed,
       "",
       1,
       {{"a.htm", "<blockquote>" + std::string(100, 'w') + "<br>"},
        {"b.htm", k_page},
        {"a.txt", row("a.htm", "", std::string(100, 'w')).substr(0, 200)},
        {"log.csv", k_log_header + "a.htm"}},
       false,
       runs_on::posix,
       200},
      // The log reaches 200 bytes inside the 13th name, which is cut back off before the page is
      // read; at 207 bytes the 13th name fits and its flags do not.
      {"a log that cannot take a name stops the run", empty_pages(13), "y\n\n",
       k_started + k_log_failed, "", 1,
       plus(plus(empty_pages(13), empty_rows(12)), {{"log.csv", log_file(empty_records(12))}}),
       false, runs_on::posix, 200},
      {"a log that cannot take the flags keeps the whole name", empty_pages(13), "y\n\n",
       k_started + k_log_failed, "", 1,
       plus(plus(empty_pages(13), empty_rows(13)),
            {{"log.csv", log_file(empty_records(12)) + "p13.htm"}}),
       false, runs_on::posix, 207},
      {"a page too large to allocate",
       {{"a.htm", k_page}},
       "y\n\n",
       k_started,
       "malloc error (3).\r\n",
       253,
       {{"a.htm", k_page},
        {"a.txt", row("a.htm", k_image, "first")},
        {"log.csv", log_file("a.htm,1,1\n") + "big.htm"}},
       false,
       runs_on::posix,
       RLIM_INFINITY,
       std::uint64_t{1} << 30,
       std::uint64_t{3} << 30},
  };

  // Name collisions: the row file takes the first free name of foo.txt, foo_0001.txt, ...
  const struct {
    const char* what;
    std::vector<entry> taken;
    const char* row_name;
  } collisions[] = {
      {"collision with foo.txt", {{"foo.txt", "mine"}}, "foo_0001.txt"},
      {"collision with foo.txt and foo_0001.txt",
       {{"foo.txt", "mine"}, {"foo_0001.txt", "mine too"}},
       "foo_0002.txt"},
      {"collision with a directory foo.txt", {{"foo.txt", k_dir}}, "foo_0001.txt"},
      {"collision with FOO.TXT", {{"FOO.TXT", "mine"}}, "foo_0001.txt"},
  };
  for (const auto& c : collisions) {
    const std::vector<entry> before = plus({{"foo.htm", k_page}}, c.taken);
    cases.push_back({c.what, before, "y\n\n", full_run(1), "", 0,
                     plus(before, {{c.row_name, row("foo.htm", k_image, "first")},
                                   {"log.csv", log_file("foo.htm,1,1\n")}})});
  }
  return cases;
}

class e2e : public testing::TestWithParam<e2e_case> {};

TEST_P(e2e, run) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(cases, e2e, testing::ValuesIn(make_cases()),
                         [](const testing::TestParamInfo<e2e_case>& info) {
                           return case_name(info.param.what);
                         });

// On a terminal the program's output is unbuffered: the explanation and the prompt, which has no
// line end, must be on the screen before the program waits for the answer. The terminal is put in
// raw mode so that it passes the program's bytes unchanged and echoes nothing. What the terminal
// shows depends on the locale's codeset, so each case sets the locale itself: a UTF-8 terminal
// gets UTF-8, one whose codeset cannot show Japanese gets the Shift-JIS bytes unchanged.
struct terminal_case {
  const char* locale;  // LC_ALL in the program's environment
  std::string shown;   // the explanation and the prompt as the terminal receives them
};

class terminal : public testing::TestWithParam<terminal_case> {};

void PrintTo(const terminal_case& c, std::ostream* out) { *out << c.locale; }

TEST_P(terminal, prompt_is_shown_before_the_answer_is_read) {
  ASSERT_FALSE(g_program.empty()) << "usage: morivane_e2e_tests --program=PATH [--launcher=PATH]";
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  const terminal_case& c = GetParam();

  char pattern[] = "/tmp/morivane-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    termios mode{};
    tcgetattr(0, &mode);
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
    if (chdir(pattern) != 0) child_fail("chdir");
    if (setenv("LC_ALL", c.locale, 1) != 0) child_fail("setenv");
    execl(g_program.c_str(), g_program.c_str(), static_cast<char*>(nullptr));
    child_fail("execl");
  }

  // Reads until the output ends with `until`, the terminal closes, or ten seconds pass.
  std::string shown;
  const auto read_until = [&](const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           (until.empty() || shown.size() < until.size() ||
            shown.compare(shown.size() - until.size(), until.size(), until) != 0)) {
      pollfd fd{terminal, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) return;  // EIO once the program has ended
      shown.append(buffer, static_cast<std::size_t>(n));
    }
  };

  read_until(c.shown);
  EXPECT_EQ(visible(shown), visible(c.shown)) << "before any input was given";
  ASSERT_EQ(write(terminal, "n\n", 2), 2);
  read_until("");
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(terminal);
  EXPECT_EQ(visible(shown), visible(c.shown));
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  fs::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    locales, terminal,
    testing::Values(terminal_case{"C.UTF-8", crlf(k_intro_utf8 + k_prompt_utf8)},
                    terminal_case{"C", k_intro + k_prompt},
                    // setlocale fails, and the program stays in the C locale
                    terminal_case{"xx_XX.UTF-8", k_intro + k_prompt}),
    [](const testing::TestParamInfo<terminal_case>& info) { return case_name(info.param.locale); });

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  parse_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
