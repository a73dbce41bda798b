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

const std::string k_utf8_bom_page = "\xEF\xBB\xBF<blockquote>日本語😀é 〜<br>";
const std::string k_utf8_meta_page = "<meta charset=\"utf-8\"><a href=\"src/" + k_image +
                                     ".jpg\"></a><blockquote>\r\nねこ♥\xE3\x81"
                                     "A\xFF</blockquote>";

// Pages as browsers and archivers save them: ".html" names, titles in any script, UTF-8 pages.
// Names are UTF-8 on disk, which the .exe under Wine sees as the same characters.
std::vector<e2e_case> names_and_pages() {
  const std::vector<entry> extensions = {{"a.htm", k_page},
                                         {"b.html", k_page},
                                         {"C.HTML", k_page},
                                         {"x.htmx", k_page},
                                         {"x.htm~", k_page}};
  // The title of a thread is anyone's to choose: each name stays itself (never a best fit such as
  // the yen sign for a backslash) and nothing beside the folder is read or written.
  const std::vector<entry> look_alikes = {{"..¥evil.htm", k_page},
                                          {"¥a¥b.htm", k_page},
                                          {"..∕evil.htm", k_page},
                                          {"..＼evil.htm", k_page},
                                          {"..﹨evil.htm", k_page}};
  const std::vector<entry> scripts = {
      {"1 うちのねこ.htm", k_page}, {"2 a♥b.htm", k_page},
      {"3 😀.htm", k_page},          {"4 café.htm", k_page},
      {"5 한국어.htm", k_page},     {"6 週末の山歩き - 二次元裏＠ふたば.html", k_page}};
  const std::vector<entry> mixed_case = {{"c.htm", ""}, {"Z.htm", ""}, {"_u.htm", ""},
                                         {"b.htm", ""}, {"A.htm", ""}, {"2.htm", ""},
                                         {"[y.htm", ""}};
  const std::string not_utf8 = sjis("ソース");
  const std::string long_base(80, 'L');
  const auto rows_of = [](const std::vector<entry>& pages, const std::vector<std::string>& links) {
    std::vector<entry> rows;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string& name = pages[i].name;
      rows.push_back({name.substr(0, name.rfind('.')) + ".txt", row(links[i], k_image, "first")});
    }
    return rows;
  };
  const std::vector<std::string> look_alike_links = {"..%C2%A5evil.htm", "%C2%A5a%C2%A5b.htm",
                                                     "..%E2%88%95evil.htm", sjis("..＼evil.htm"),
                                                     "..%EF%B9%A8evil.htm"};
  const std::vector<std::string> script_links = {sjis("1 うちのねこ.htm"),
                                                 "2 a%E2%99%A5b.htm",
                                                 "3 %F0%9F%98%80.htm",
                                                 "4 caf%C3%A9.htm",
                                                 "5 %ED%95%9C%EA%B5%AD%EC%96%B4.htm",
                                                 sjis("6 週末の山歩き - 二次元裏＠ふたば.html")};
  std::string script_records;
  for (const std::string& link : script_links) script_records += link + ",1,1\n";

  return {
      {.what = "pages end in .htm or .html in any letter case",
       .before = extensions,
       .input = "y\n\n",
       .out = full_run(3),
       .status = 0,
       .after = plus(extensions, {{"a.txt", row("a.htm", k_image, "first")},
                                  {"b.txt", row("b.html", k_image, "first")},
                                  {"C.txt", row("C.HTML", k_image, "first")},
                                  {"log.csv", log_file("a.htm,1,1\nb.html,1,1\nC.HTML,1,1\n")}})},
      {.what = "names in any script",
       .before = scripts,
       .input = "y\n\n",
       .out = full_run(6),
       .status = 0,
       .after = plus(plus(scripts, rows_of(scripts, script_links)),
                     {{"log.csv", log_file(script_records)}})},
      // Listed as NTFS lists them: a to z as A to Z, so "[" and "_" come after "Z".
      {.what = "pages in the order of NTFS",
       .before = mixed_case,
       .input = "y\n\n",
       .out = full_run(7),
       .status = 0,
       .after =
           plus(mixed_case, {{"2.txt", row("2.htm", "", "")},
                             {"A.txt", row("A.htm", "", "")},
                             {"b.txt", row("b.htm", "", "")},
                             {"c.txt", row("c.htm", "", "")},
                             {"Z.txt", row("Z.htm", "", "")},
                             {"[y.txt", row("[y.htm", "", "")},
                             {"_u.txt", row("_u.htm", "", "")},
                             {"log.csv", log_file("2.htm,0,0\nA.htm,0,0\nb.htm,0,0\nc.htm,0,0\n"
                                                  "Z.htm,0,0\n[y.htm,0,0\n_u.htm,0,0\n")}})},
      {.what = "look-alikes of the backslash stay in the folder",
       .before = look_alikes,
       .input = "y\n\n",
       .out = full_run(5),
       .status = 0,
       .after =
           plus(plus(look_alikes, rows_of(look_alikes, look_alike_links)),
                {{"log.csv", log_file("..%C2%A5evil.htm,1,1\n..%E2%88%95evil.htm,1,1\n"
                                      "..%EF%B9%A8evil.htm,1,1\n" +
                                      sjis("..＼evil.htm") + ",1,1\n%C2%A5a%C2%A5b.htm,1,1\n")}}),
       .outside = {{"evil.htm", "<blockquote>outside<br>"}}},
      {.what = "a name that is not UTF-8",
       .before = {{not_utf8 + ".htm", k_page}},
       .input = "y\n\n",
       .out = full_run(1),
       .status = 0,
       .after = {{not_utf8 + ".htm", k_page},
                 {not_utf8 + ".txt", row("%83%5C%81[%83X.htm", k_image, "first")},
                 {"log.csv", log_file(not_utf8 + ".htm,1,1\n")}},
       .platforms = runs_on::posix,
       .posix_only_because = "Wine holds names as UTF-8"},
      {.what = "UTF-8 pages",
       .before = {{"bom.htm", k_utf8_bom_page}, {"meta.htm", k_utf8_meta_page}},
       .input = "y\n\n",
       .out = full_run(2),
       .status = 0,
       .after = {{"bom.htm", k_utf8_bom_page},
                 {"meta.htm", k_utf8_meta_page},
                 {"bom.txt", row("bom.htm", "", sjis("日本語") + "&#128512;&#233; &#12316;")},
                 {"meta.txt", row("meta.htm", k_image, sjis("ねこ") + "&#9829;&#65533;A&#65533;")},
                 {"log.csv", log_file("bom.htm,0,1\nmeta.htm,1,1\n")}}},
      {.what = "answer full-width Y in Shift-JIS",
       .before = k_one_page,
       .input = sjis("Ｙ") + "\n\n",
       .out = full_run(1),
       .status = 0,
       .after = k_one_page_done},
      {.what = "answer full-width y in UTF-8",
       .before = k_one_page,
       .input = "ｙes\n\n",
       .out = full_run(1),
       .status = 0,
       .after = k_one_page_done},
      {.what = "answer full-width N",
       .before = k_one_page,
       .input = sjis("Ｎ") + "\n",
       .out = k_intro + k_prompt,
       .status = 0,
       .after = k_one_page},
      // Explorer passes the folder dropped on the program as its one argument.
      {.what = "a folder given as the argument",
       .before = k_one_page,
       .input = "y\n\n",
       .out = full_run(1),
       .status = 0,
       .after = k_one_page_done,
       .outside = {{"outside.htm", k_page}},
       .folder_as_argument = true},
      // Past 260 characters with the name; the folder itself stays below, for Wine to start in.
      {.what = "a long path",
       .before = {{long_base + ".htm", k_page}},
       .input = "y\n\n",
       .out = full_run(1),
       .status = 0,
       .after = {{long_base + ".htm", k_page},
                 {long_base + ".txt", row(long_base + ".htm", k_image, "first")},
                 {"log.csv", log_file(long_base + ".htm,1,1\n")}},
       .deep_parent = 210},
  };
}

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
      {"a Japanese name is written in Shift-JIS",
       {{"ソース.htm", k_page}},
       "y\n\n",
       full_run(1),
       "",
       0,
       {{"ソース.htm", k_page},
        {"ソース.txt", row(sjis("ソース.htm"), k_image, "first")},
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
  // The stored name in lower case and the page's in upper case, the other way round from above.
  cases.push_back({.what = "Z.htm with z.txt there",
                   .before = {{"Z.htm", k_page}, {"z.txt", "mine"}},
                   .input = "y\n\n",
                   .out = full_run(1),
                   .status = 0,
                   .after = {{"Z.htm", k_page},
                             {"z.txt", "mine"},
                             {"Z_0001.txt", row("Z.htm", k_image, "first")},
                             {"log.csv", log_file("Z.htm,1,1\n")}}});
  // A page's name is the thread's title: in the log, which a spreadsheet opens, a name that
  // begins like a formula gets a single quote before it.
  const std::vector<entry> formulas = {
      {"=1+1.htm", k_page}, {"+a.htm", k_page}, {"-b.htm", k_page}, {"@c.htm", k_page}};
  cases.push_back(
      {.what = "names that begin like formulas",
       .before = formulas,
       .input = "y\n\n",
       .out = full_run(4),
       .status = 0,
       .after = plus(formulas, {{"=1+1.txt", row("=1+1.htm", k_image, "first")},
                                {"+a.txt", row("+a.htm", k_image, "first")},
                                {"-b.txt", row("-b.htm", k_image, "first")},
                                {"@c.txt", row("@c.htm", k_image, "first")},
                                {"log.csv", log_file("'+a.htm,1,1\n'-b.htm,1,1\n"
                                                     "'=1+1.htm,1,1\n'@c.htm,1,1\n")}})});
  for (e2e_case& c : names_and_pages()) cases.push_back(std::move(c));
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

// Standard output piped while standard error (and input) is a UTF-8 terminal: the choice to convert
// is made for each stream on its own, so the pipe still gets Shift-JIS.
TEST(streams, piped_output_beside_a_utf8_terminal_stays_shift_jis) {
  ASSERT_FALSE(g_program.empty()) << "usage: morivane_e2e_tests --program=PATH [--launcher=PATH]";
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  char pattern[] = "/tmp/morivane-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  int output[2];
  ASSERT_TRUE(make_pipe(output));
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(output[1], 1);
    if (chdir(pattern) != 0) child_fail("chdir");
    if (setenv("LC_ALL", "C.UTF-8", 1) != 0) child_fail("setenv");
    execl(g_program.c_str(), g_program.c_str(), static_cast<char*>(nullptr));
    child_fail("execl");
  }
  close(output[1]);
  ASSERT_EQ(write(terminal, "n\n", 2), 2);
  std::string piped;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
    piped.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(terminal);
  fs::remove_all(pattern);
  EXPECT_EQ(visible(piped), visible(k_intro + k_prompt));
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  parse_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
