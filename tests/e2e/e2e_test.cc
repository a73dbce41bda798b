// End-to-end tests: each case runs the built program in a fresh temporary folder, feeds its
// standard input through a pipe and compares every byte it printed on standard output and standard
// error, its exit status, and every entry of the folder afterwards.
//
// The expected texts are written here in UTF-8 and converted with glibc's iconv, independently of
// the program's own compiled texts. Names in the cases are the names the program sees (Shift-JIS
// bytes); for the Windows build under Wine, whose file system holds UTF-8, they are converted to
// UTF-8 on disk.
//
// Arguments: --program=PATH, the program to run (absolute); --launcher=PATH, optional, a command
// that runs it (the Wine wrapper for the .exe); --sanitized when the program is built with
// AddressSanitizer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"

namespace fs = std::filesystem;

namespace {

// --- Expected bytes ----------------------------------------------------------------------------

std::string convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();  // NOLINT(performance-no-int-to-ptr)
  std::string out(text.size() * 3 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  const bool ok = iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) ADD_FAILURE() << "cannot convert " << text;
  out.resize(out.size() - out_left);
  return out;
}

std::string sjis(const std::string& utf8) { return convert(utf8, "CP932", "UTF-8"); }

std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Console and file text: UTF-8 source to Shift-JIS with CR LF line ends.
std::string text(const std::string& utf8) { return crlf(sjis(utf8)); }

const std::string k_frame =
    "　　////////////////////////////////////////////////////////////////\n";
const std::string k_intro_utf8 =
    "\n" + k_frame + "　　/// Morivane β1.01 ///\n" + k_frame +
    "\n"
    "　スレhtmからカタログの素を作成\n\n"
    "　この実行ファイルと同じフォルダにある全てのhtmファイルを処理し、\n"
    "　入力htmファイル名.txtとして出力します。\n"
    "　ファイル名が重複した場合、連番を付加して保存します。\n\n"
    "　説明は以上です。\n";
const std::string k_prompt_utf8 = "　処理を実行しますか？(Y/N):";
const std::string k_intro = text(k_intro_utf8);
const std::string k_prompt = text(k_prompt_utf8);
const std::string k_closing = text("\n　Enterキーで終了します。");
const std::string k_no_pages = text("　htmファイルが見つかりません。\n");
const std::string k_page_not_found = text("入力ファイルが見つかりません\n");
const std::string k_log_failed = text("出力ログファイルを開けません\n");
const std::string k_row_failed = text("出力ファイルを開けません\n");
const std::string k_log_header = text("htmファイル,スレ画像名認識,BLOCKQUOTE認識\n");

std::string summary(int pages, const std::string& log_name) {
  return text("　" + std::to_string(pages) +
              "個のhtmファイルを処理しました。\n　処理内容のログを " + log_name +
              " として出力しました。\n");
}

// What a run that says yes prints up to the summary.
const std::string k_started = k_intro + k_prompt + text("\n");

std::string full_run(int pages, const std::string& log_name = "log.csv") {
  return k_started + summary(pages, log_name) + k_closing;
}

// A row file's bytes; `href` is the page name as it stands in the links.
std::string row(const std::string& href, const std::string& image, const std::string& line) {
  return crlf(sjis("<tr valign=\"middle\"><td align=\"center\" height=\"64\"><a href=\"./htm/") +
              href + "\"><img src=\"./cat/" + image + "c.jpg\" border=0></a></td><td>" +
              sjis("　") + "<a href=\"./htm/" + href + "\">" + line + "</a></td></tr>\n");
}

// A log's bytes: the header and records given with LF line ends.
std::string log_file(const std::string& records) { return k_log_header + crlf(records); }

const std::string k_image = "1234567890123";
const std::string k_page = "<html><body><a href=\"src/" + k_image + ".jpg\"><img src=\"thumb/" +
                           k_image +
                           "s.jpg\"></a>\r\n<blockquote>first<br>second</blockquote></body></html>";
const std::string k_page_row_line = "first";

// --- Cases -------------------------------------------------------------------------------------

constexpr const char* k_dir = "\x01<dir>";  // content marker for a directory entry

struct entry {
  std::string name;     // as the program sees it (Shift-JIS bytes)
  std::string content;  // k_dir for a directory
};

enum class runs_on { both, posix, windows };

struct e2e_case {
  const char* what;
  std::vector<entry> before;
  std::string input;
  std::string out;
  std::string err;
  int status;
  std::vector<entry> after;  // every entry of the folder after the run; before's included
  bool close_input = false;  // end of input after `input`; otherwise the pipe stays open
  // Cases that rely on a name or a limit only one of the platforms has run only there.
  runs_on platforms = runs_on::both;
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  std::uint64_t sparse_page_size = 0;  // creates "big.htm" of this size without writing it
};

std::vector<entry> plus(std::vector<entry> a, const std::vector<entry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<entry> k_one_page = {{"a.htm", k_page}};

// The folder after a normal run over k_one_page.
const std::vector<entry> k_one_page_done =
    plus(k_one_page,
         {{"a.txt", row("a.htm", k_image, k_page_row_line)}, {"log.csv", log_file("a.htm,1,1\n")}});

// Empty pages p01.htm, p02.htm, ...: their rows stay below 200 bytes while the log outgrows them.
std::vector<entry> empty_pages(int count) {
  std::vector<entry> pages;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.htm", i);
    pages.push_back({name, ""});
  }
  return pages;
}

std::vector<entry> empty_rows(int count) {
  std::vector<entry> rows;
  for (const entry& page : empty_pages(count)) {
    rows.push_back({page.name.substr(0, 3) + ".txt", row(page.name, "", "")});
  }
  return rows;
}

std::string empty_records(int count) {
  std::string records;
  for (const entry& page : empty_pages(count)) records += page.name + ",0,0\n";
  return records;
}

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
      {"a log that cannot be written stops the run", empty_pages(13), "y\n\n",
       k_started + k_log_failed, "", 1,
       plus(plus(empty_pages(13), empty_rows(13)),
            {{"log.csv", log_file(empty_records(13)).substr(0, 200)}}),
       false, runs_on::posix, 200},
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

// --- Running the program -----------------------------------------------------------------------

std::string g_program;
std::string g_launcher;
bool g_windows = false;    // the program is the .exe, run through a launcher under Wine
bool g_sanitized = false;  // the program is built with AddressSanitizer

std::string disk_name(const std::string& name) {
  return g_windows ? convert(name, "UTF-8", "CP932") : name;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct run_result {
  std::string out;
  std::string err;
  int status = -1;
  bool timed_out = false;
};

// A pipe whose ends are closed in the program once it has its standard streams.
bool make_pipe(int ends[2]) {
  return pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
         fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

[[noreturn]] void child_fail(const char* what) {
  std::perror(what);
  _exit(127);
}

run_result run_program(const e2e_case& c, const fs::path& work) {
  std::vector<const char*> argv;
  if (g_windows) argv.push_back(g_launcher.c_str());
  argv.push_back(g_program.c_str());
  argv.push_back(nullptr);

  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (!make_pipe(in_pipe) || !make_pipe(out_pipe) || !make_pipe(err_pipe)) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) child_fail("chdir");
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // A file-size limit makes writes fail as on a full disk; the program must see the error,
    // not die of the signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fsize{c.file_size_limit, c.file_size_limit};
    rlimit as{c.address_space_limit, c.address_space_limit};
    if (g_sanitized && c.address_space_limit != RLIM_INFINITY) {
      // AddressSanitizer reserves terabytes of address space for its shadow memory and cannot
      // start under the limit; its allocator's own limit makes a larger malloc fail instead.
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string limited = std::string(options != nullptr ? options : "") +
                                  ":allocator_may_return_null=1:max_allocation_size_mb=" +
                                  std::to_string(c.address_space_limit >> 20);
      setenv("ASAN_OPTIONS", limited.c_str(), 1);
      as = {RLIM_INFINITY, RLIM_INFINITY};
    }
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0 || setrlimit(RLIMIT_AS, &as) != 0) {
      child_fail("setrlimit");
    }
    execv(argv[0], const_cast<char* const*>(argv.data()));
    child_fail("execv");
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // The input is short and fits the pipe; the pipe stays open unless the case ends the input, so
  // a program that waits for more than it was given hangs and times out instead of passing.
  if (!c.input.empty() &&
      write(in_pipe[1], c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size())) {
    ADD_FAILURE() << "write to the program's input";
  }
  if (c.close_input) close(in_pipe[1]);

  run_result result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(g_windows ? 120 : 60);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_streams = 2;
  while (open_streams > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, 200) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (!c.close_input) close(in_pipe[1]);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (g_sanitized && c.address_space_limit != RLIM_INFINITY) {
    // The sanitizer says so on standard error, in a line of its own, when it lets malloc fail;
    // the program's own message follows.
    const std::size_t line_end = result.err.find('\n');
    if (result.err.rfind("==", 0) == 0 && line_end != std::string::npos &&
        result.err.find("==WARNING: AddressSanitizer failed to allocate ") < line_end) {
      result.err.erase(0, line_end + 1);
    }
  }
  return result;
}

// Shows bytes readably in a failure message: printable ASCII as is, the rest as \xNN.
std::string visible(const std::string& bytes) {
  std::ostringstream out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out << c;
    } else {
      static const char hex[] = "0123456789abcdef";
      out << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  return out.str();
}

std::map<std::string, std::string> folder_contents(const fs::path& work) {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(work)) {
    const std::string name = e.path().filename().string();
    found[name] = e.is_directory() ? std::string(k_dir) : read_file(e.path());
  }
  return found;
}

class e2e : public testing::TestWithParam<e2e_case> {};

void PrintTo(const e2e_case& c, std::ostream* out) { *out << c.what; }

TEST_P(e2e, run) {
  const e2e_case& c = GetParam();
  ASSERT_FALSE(g_program.empty()) << "usage: morivane_e2e_tests --program=PATH [--launcher=PATH]";
  if (c.platforms == (g_windows ? runs_on::posix : runs_on::windows)) {
    GTEST_SKIP() << "relies on a name or limit the other platform has";
  }

  char pattern[] = "/tmp/morivane-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path work = fs::path(pattern) / "work";
  fs::create_directory(work);
  for (const entry& e : c.before) {
    if (e.content == k_dir) {
      fs::create_directory(work / disk_name(e.name));
    } else {
      write_file(work / disk_name(e.name), e.content);
    }
  }
  if (c.sparse_page_size != 0) {
    write_file(work / "big.htm", "");
    fs::resize_file(work / "big.htm", c.sparse_page_size);
  }

  const run_result result = run_program(c, work);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(visible(result.out), visible(c.out));
  EXPECT_EQ(visible(result.err), visible(c.err));
  EXPECT_EQ(result.status, c.status);

  std::map<std::string, std::string> expected;
  for (const entry& e : c.after) expected[disk_name(e.name)] = e.content;
  if (c.sparse_page_size != 0) {  // left alone, and too big to compare byte by byte
    EXPECT_EQ(fs::file_size(work / "big.htm"), c.sparse_page_size);
    fs::remove(work / "big.htm");
  }
  const std::map<std::string, std::string> found = folder_contents(work);
  for (const auto& [name, content] : expected) {
    const auto it = found.find(name);
    if (it == found.end()) {
      ADD_FAILURE() << "missing: " << visible(name);
      continue;
    }
    EXPECT_EQ(visible(it->second), visible(content)) << "in " << visible(name);
  }
  for (const auto& [name, content] : found) {
    if (!expected.contains(name)) ADD_FAILURE() << "unexpected: " << visible(name);
  }
  fs::remove_all(pattern);
}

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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--program=", 0) == 0) g_program = arg.substr(10);
    if (arg.rfind("--launcher=", 0) == 0) g_launcher = arg.substr(11);
    if (arg == "--sanitized") g_sanitized = true;
  }
  g_windows = !g_launcher.empty();
  return RUN_ALL_TESTS();
}
