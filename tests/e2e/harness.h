// The end-to-end harness shared by the test binaries in this folder: the expected texts, the
// description of a case, and the runner that puts a case's files into a fresh temporary folder,
// runs the built program there as a separate process, and compares every byte it printed on
// standard output and standard error, its exit status, and every entry of the folder afterwards.
//
// The expected texts are written here in UTF-8 and converted with glibc's iconv, independently of
// the program's own compiled texts. Names in the cases are the names on disk: UTF-8 for names in
// any script, which the Windows build under Wine sees as those characters, or other bytes, which
// only the POSIX build can be given.
//
// Arguments of every binary: --program=PATH, the program to run (absolute); --launcher=PATH,
// optional, a command that runs it (the Wine wrapper for a program whose name ends in .exe,
// scripts/qemu-aarch64 for the aarch64 build); --sanitized when the program is built with
// AddressSanitizer.
#ifndef MORIVANE_TESTS_E2E_HARNESS_H_
#define MORIVANE_TESTS_E2E_HARNESS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "iconv_text.h"

namespace fs = std::filesystem;

namespace harness {

// --- Expected bytes ----------------------------------------------------------------------------

inline std::string sjis(const std::string& utf8) { return iconv_text(utf8, "CP932", "UTF-8"); }

inline std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Console and file text: UTF-8 source to Shift-JIS with CR LF line ends.
inline std::string text(const std::string& utf8) { return crlf(sjis(utf8)); }

inline const std::string k_frame =
    "　　////////////////////////////////////////////////////////////////\n";
inline const std::string k_intro_utf8 =
    "\n" + k_frame + "　　/// Morivane β1.01 ///\n" + k_frame +
    "\n"
    "　スレhtmからカタログの素を作成\n\n"
    "　この実行ファイルと同じフォルダにある全てのhtmファイルを処理し、\n"
    "　入力htmファイル名.txtとして出力します。\n"
    "　ファイル名が重複した場合、連番を付加して保存します。\n\n"
    "　説明は以上です。\n";
inline const std::string k_prompt_utf8 = "　処理を実行しますか？(Y/N):";
inline const std::string k_intro = text(k_intro_utf8);
inline const std::string k_prompt = text(k_prompt_utf8);
inline const std::string k_closing = text("\n　Enterキーで終了します。");
inline const std::string k_no_pages = text("　htmファイルが見つかりません。\n");
inline const std::string k_page_not_found = text("入力ファイルが見つかりません\n");
inline const std::string k_log_failed = text("出力ログファイルを開けません\n");
inline const std::string k_row_failed = text("出力ファイルを開けません\n");
inline const std::string k_log_header = text("htmファイル,スレ画像名認識,BLOCKQUOTE認識\n");

inline std::string summary(int pages, const std::string& log_name) {
  return text("　" + std::to_string(pages) +
              "個のhtmファイルを処理しました。\n　処理内容のログを " + log_name +
              " として出力しました。\n");
}

// What a run that says yes prints up to the summary.
inline const std::string k_started = k_intro + k_prompt + text("\n");

inline std::string full_run(int pages, const std::string& log_name = "log.csv") {
  return k_started + summary(pages, log_name) + k_closing;
}

// A row file's bytes; `href` is the page name as it stands in the links.
inline std::string row(const std::string& href, const std::string& image, const std::string& line) {
  return crlf(sjis("<tr valign=\"middle\"><td align=\"center\" height=\"64\"><a href=\"./htm/") +
              href + "\"><img src=\"./cat/" + image + "c.jpg\" border=0></a></td><td>" +
              sjis("　") + "<a href=\"./htm/" + href + "\">" + line + "</a></td></tr>\n");
}

// A log's bytes: the header and records given with LF line ends.
inline std::string log_file(const std::string& records) { return k_log_header + crlf(records); }

inline const std::string k_image = "1234567890123";
inline const std::string k_page =
    "<html><body><a href=\"src/" + k_image + ".jpg\"><img src=\"thumb/" + k_image +
    "s.jpg\"></a>\r\n<blockquote>first<br>second</blockquote></body></html>";
inline const std::string k_page_row_line = "first";

// --- Cases -------------------------------------------------------------------------------------

// What an entry of a case's folder is: a file with its bytes (what a string gives), a directory, a
// FIFO, or a symbolic link with its target.
enum class entry_kind { file, directory, fifo, link };

struct entry_content {
  entry_kind kind = entry_kind::file;
  std::string bytes;  // a file's bytes, or a link's target

  entry_content() = default;
  // NOLINTBEGIN(google-explicit-constructor): a case lists its entries as {name, bytes or kind}
  entry_content(std::string file_bytes) : bytes(std::move(file_bytes)) {}
  entry_content(const char* file_bytes) : bytes(file_bytes) {}
  entry_content(entry_kind not_a_file) : kind(not_a_file) {}
  // NOLINTEND(google-explicit-constructor)
  bool operator==(const entry_content&) const = default;
};

inline constexpr entry_kind k_dir = entry_kind::directory;
inline constexpr entry_kind k_fifo = entry_kind::fifo;

inline entry_content link_to(std::string target) {
  entry_content link(entry_kind::link);
  link.bytes = std::move(target);
  return link;
}

struct entry {
  std::string name;  // the name on disk
  entry_content content;
};

enum class runs_on { both, posix, windows };

struct e2e_case {
  const char* what;
  std::vector<entry> before;
  std::string input;
  std::string out;
  std::string err{};
  int status;
  std::vector<entry> after;  // every entry of the folder after the run; before's included
  bool close_input = false;  // end of input after `input`; otherwise the pipe stays open
  // Cases that rely on a name or a limit only one of the platforms has run only there.
  runs_on platforms = runs_on::both;
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  std::uint64_t sparse_page_size = 0;  // creates "big.htm" of this size without writing it
  std::string sparse_page_head{};      // the bytes at the start of "big.htm"

  // Faults. Why the case runs on POSIX only, for the skip message.
  const char* posix_only_because = nullptr;
  std::vector<entry> outside{};           // files beside the folder; they must stay as they were
  std::vector<std::string> unreadable{};  // `before` entries given mode 0
  // `before` entries given these modification times, in seconds since the epoch.
  std::vector<std::pair<std::string, std::int64_t>> modified{};
  bool as_nobody = false;           // not as root: as user nobody (setpriv), the folder nobody's
  bool read_only_folder = false;    // with as_nobody: a folder the program cannot write to
  bool unlistable_folder = false;   // with as_nobody: a folder it can enter but not list (0311)
  std::uint64_t disk_blocks = 0;    // the folder is a tmpfs of this many 4 KiB blocks
  std::uint64_t free_blocks = 0;    // and has this many free once `before` is written
  bool close_output = false;        // descriptors 1 and 2 closed, as `>&- 2>&-` does
  bool output_reader_gone = false;  // standard output is a pipe nobody reads any more
  // The folder: given as the program's one argument ("work"), the program started in the folder
  // that holds it; and how many characters of nested folders to put above it, for long paths.
  bool folder_as_argument = false;
  std::size_t deep_parent = 0;
  // Why the case cannot run against a build with AddressSanitizer, for the skip message.
  const char* not_sanitized_because = nullptr;
  // Called every few milliseconds while the program runs, with its process and its folder.
  std::function<void(pid_t, const fs::path&)> while_running{};
  int signal = 0;  // the signal that is to end the program (status -1 then)
  // NAME=value settings added to the program's environment (a preloaded library, its switches).
  std::vector<std::string> environment{};
  // Fills in what is too large to build while the tests are only listed (tens of thousands of
  // entries): called on a copy of the case when it runs.
  std::function<void(e2e_case&)> complete{};
};

// GoogleTest names a case by its description.
inline void PrintTo(const e2e_case& c, std::ostream* out) { *out << c.what; }

inline std::vector<entry> plus(std::vector<entry> a, const std::vector<entry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline const std::vector<entry> k_one_page = {{"a.htm", k_page}};

// The folder after a normal run over k_one_page.
inline const std::vector<entry> k_one_page_done =
    plus(k_one_page,
         {{"a.txt", row("a.htm", k_image, k_page_row_line)}, {"log.csv", log_file("a.htm,1,1\n")}});

// Empty pages p01.htm, p02.htm, ... and their rows and records: the rows stay below 200 bytes,
// and the pages take no disk block, while the log outgrows any row.
inline std::vector<entry> empty_pages(int count) {
  std::vector<entry> pages;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.htm", i);
    pages.push_back({name, ""});
  }
  return pages;
}

inline std::vector<entry> empty_rows(int count) {
  std::vector<entry> rows;
  for (const entry& page : empty_pages(count)) {
    rows.push_back({page.name.substr(0, 3) + ".txt", row(page.name, "", "")});
  }
  return rows;
}

inline std::string empty_records(int count) {
  std::string records;
  for (const entry& page : empty_pages(count)) records += page.name + ",0,0\n";
  return records;
}

// --- Running the program -----------------------------------------------------------------------

inline std::string g_program;
inline std::string g_launcher;
inline bool g_windows = false;    // the program is the .exe, run through a launcher under Wine
inline bool g_emulated = false;   // the program is another architecture's, run under qemu-user
inline bool g_sanitized = false;  // the program is built with AddressSanitizer
inline bool g_thread_sanitized = false;  // with ThreadSanitizer

// Reads --program and --launcher; call after testing::InitGoogleTest.
inline void parse_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--program=", 0) == 0) g_program = arg.substr(10);
    if (arg.rfind("--launcher=", 0) == 0) g_launcher = arg.substr(11);
    if (arg == "--sanitized") g_sanitized = true;
    if (arg == "--thread-sanitized") g_thread_sanitized = true;
  }
  g_windows = g_program.ends_with(".exe");
  g_emulated = !g_launcher.empty() && !g_windows;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Creates an entry of a case: a file, a directory, a FIFO or a symbolic link.
inline void make_entry(const fs::path& path, const entry_content& content) {
  switch (content.kind) {
    case entry_kind::directory:
      fs::create_directory(path);
      break;
    case entry_kind::fifo:
      if (mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
      break;
    case entry_kind::link:
      fs::create_symlink(content.bytes, path);
      break;
    case entry_kind::file:
      write_file(path, content.bytes);
      break;
  }
}

struct run_result {
  std::string out;
  std::string err{};
  int status = -1;  // the exit status, or -1 when the program did not exit
  int signal = 0;   // the signal that ended it, if one did
  bool timed_out = false;
};

// A pipe whose ends are closed in the program once it has its standard streams.
inline bool make_pipe(int ends[2]) {
  return pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
         fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

[[noreturn]] inline void child_fail(const char* what) {
  std::perror(what);
  _exit(127);
}

// The command line: the program, through its launcher (Wine, qemu-user), as user nobody when the
// case asks for it, with the folder as its argument when the case gives it so. `programs`, when
// given, holds copies of the program and its launcher that the other user can reach.
inline std::vector<std::string> command_line(const e2e_case& c, const fs::path& programs) {
  const auto reachable = [&](const std::string& path) {
    return programs.empty() ? path : (programs / fs::path(path).filename()).string();
  };
  std::vector<std::string> argv;
  if (c.as_nobody && geteuid() == 0) {
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  if (!g_launcher.empty()) argv.push_back(reachable(g_launcher));
  argv.push_back(reachable(g_program));
  if (c.folder_as_argument) argv.push_back("work");
  return argv;
}

// Copies the program and its launcher into `programs`, for a run as user nobody: the checkout
// they were built in may be private to its owner (a home folder of mode 0700).
inline void copy_programs(const fs::path& programs) {
  fs::create_directory(programs);
  for (const std::string& path : {g_program, g_launcher}) {
    if (path.empty()) continue;
    const fs::path copy = programs / fs::path(path).filename();
    fs::copy_file(path, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(programs, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

// In the child: the standard streams onto the pipes, the case's limits, and the program.
[[noreturn]] inline void exec_program(const e2e_case& c, const fs::path& start_in,
                                      const std::vector<std::string>& args, int input, int output,
                                      int error) {
  if (chdir(start_in.c_str()) != 0) child_fail("chdir");
  dup2(input, 0);
  if (c.close_output) {
    close(1);
    close(2);
  } else {
    dup2(output, 1);
    dup2(error, 2);
  }
  // A file-size limit makes writes fail as on a full disk: the program itself must ignore the
  // signal, and see the error.
  signal(SIGXFSZ, SIG_DFL);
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
  for (const std::string& setting : c.environment) {
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    // AddressSanitizer wants to be the first library loaded; a preloaded one comes before it.
    // (A program without it never reads the setting.)
    if (setting.starts_with("LD_PRELOAD=")) {
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string more =
          std::string(options != nullptr ? options : "") + ":verify_asan_link_order=0";
      setenv("ASAN_OPTIONS", more.c_str(), 1);
    }
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  child_fail("execvp");
}

// Reads standard output and standard error until both close and the program has ended, calling
// the case's while_running on the way; kills the program when it runs past the deadline.
inline void collect_output(const e2e_case& c, pid_t pid, const fs::path& work, int output,
                           int error, run_result& result) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(g_windows ? 240 : 120);
  pollfd fds[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int wait_status = 0;
  bool exited = false;
  while (!exited || fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      exited = true;
      break;
    }
    if (c.while_running && !exited) c.while_running(pid, work);
    if (poll(fds, 2, c.while_running ? 2 : 50) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
          close(fds[i].fd);
          fds[i].fd = -1;
        }
      }
    }
    if (!exited && waitpid(pid, &wait_status, WNOHANG) == pid) exited = true;
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
}

// The sanitizer says so on standard error, in a line of its own, when it lets malloc fail; the
// program's own message follows. That line is taken off.
inline void drop_sanitizer_warning(std::string& err) {
  const std::size_t line_end = err.find('\n');
  if (err.rfind("==", 0) == 0 && line_end != std::string::npos &&
      err.find("==WARNING: AddressSanitizer failed to allocate ") < line_end) {
    err.erase(0, line_end + 1);
  }
}

inline run_result run_program(const e2e_case& c, const fs::path& work,
                              const fs::path& programs = {}) {
  const std::vector<std::string> argv = command_line(c, programs);
  const fs::path start_in = c.folder_as_argument ? work.parent_path() : work;
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (!make_pipe(in_pipe) || !make_pipe(out_pipe) || !make_pipe(err_pipe)) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) exec_program(c, start_in, argv, in_pipe[0], out_pipe[1], err_pipe[1]);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A reader that has gone: every write to the pipe fails with EPIPE (and SIGPIPE).
  if (c.output_reader_gone) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  // The input is short and fits the pipe; the pipe stays open unless the case ends the input, so
  // a program that waits for more than it was given hangs and times out instead of passing.
  if (!c.input.empty() &&
      write(in_pipe[1], c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size())) {
    ADD_FAILURE() << "write to the program's input";
  }
  if (c.close_input) close(in_pipe[1]);

  run_result result;
  collect_output(c, pid, work, out_pipe[0], err_pipe[0], result);
  if (!c.close_input) close(in_pipe[1]);
  if (g_sanitized && c.address_space_limit != RLIM_INFINITY) drop_sanitizer_warning(result.err);
  return result;
}

// Shows bytes readably in a failure message: printable ASCII as is, the rest as \xNN.
inline std::string visible(const std::string& bytes) {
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

// An entry's content for a failure message.
inline std::string describe(const entry_content& content) {
  switch (content.kind) {
    case entry_kind::directory:
      return "<directory>";
    case entry_kind::fifo:
      return "<fifo>";
    case entry_kind::link:
      return "<link to " + visible(content.bytes) + ">";
    case entry_kind::file:
      break;
  }
  return visible(content.bytes);
}

// Every entry of a folder and of its subfolders ("htm/a.txt"), with what it is and holds; but
// `except` at its top, and nothing inside the top folder `opaque`.
inline std::map<std::string, entry_content> folder_contents(const fs::path& work,
                                                            const std::string& except = "",
                                                            const std::string& opaque = "") {
  std::map<std::string, entry_content> found;
  for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::directory_entry& e = *it;
    // lexically: a symbolic link is named as it stands, not by where it leads
    const std::string name = e.path().lexically_relative(work).string();
    if (it.depth() == 0 && name == except) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = e.symlink_status();
    if (fs::is_symlink(status)) {
      found[name] = link_to(fs::read_symlink(e.path()).string());
    } else if (fs::is_directory(status)) {
      found[name] = k_dir;
      if (it.depth() == 0 && name == opaque) it.disable_recursion_pending();
    } else if (fs::is_fifo(status)) {
      found[name] = k_fifo;
    } else {
      found[name] = read_file(e.path());
    }
  }
  return found;
}

// Compares the folder with `after`: every entry, nothing more.
inline void expect_folder(const fs::path& work, const std::vector<entry>& after,
                          const std::string& except = "", const std::string& opaque = "") {
  std::map<std::string, entry_content> expected;
  for (const entry& e : after) expected[e.name] = e.content;
  const std::map<std::string, entry_content> found = folder_contents(work, except, opaque);
  for (const auto& [name, content] : expected) {
    const auto it = found.find(name);
    if (it == found.end()) {
      ADD_FAILURE() << "missing: " << visible(name);
      continue;
    }
    EXPECT_EQ(describe(it->second), describe(content)) << "in " << visible(name);
  }
  for (const auto& [name, content] : found) {
    if (!expected.contains(name)) ADD_FAILURE() << "unexpected: " << visible(name);
  }
}

// Where scratch folders go: TMPDIR, as the shell tests have it, or /tmp.
inline std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A fresh temporary folder that holds the case's folder `work` and anything beside it in `parent`
// (the root itself, or folders nested `deep` characters below it); removed again, with any file
// system mounted on `work`, when it goes out of scope.
struct scratch {
  fs::path root;
  fs::path parent;
  fs::path work;
  bool mounted = false;

  explicit scratch(std::size_t deep = 0) {
    std::string pattern = temporary_folder() + "/morivane-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp in " << temporary_folder();
      return;
    }
    root = pattern;
    parent = root;
    for (std::size_t left = deep; left > 0;) {
      const std::size_t length = std::min<std::size_t>(left, 100);
      parent /= std::string(length, 'd');
      left -= length;
    }
    work = parent / "work";
    fs::create_directories(work);
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  ~scratch() {
    if (mounted) umount2(work.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
};

// Runs one case, complete, from start to end and checks everything it names.
// The program under test is there, or the case fails saying so (a Windows or aarch64 build that
// was never made).
inline void expect_program() {
  ASSERT_FALSE(g_program.empty()) << "usage: --program=PATH [--launcher=PATH]";
  ASSERT_TRUE(fs::is_regular_file(g_program))
      << "the program to test is not there: " << g_program << " (build it first)";
}

inline void run_complete_case(const e2e_case& c) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (c.platforms == (g_windows ? runs_on::posix : runs_on::windows)) {
    GTEST_SKIP() << (c.posix_only_because != nullptr
                         ? c.posix_only_because
                         : "relies on a name or limit the other platform has");
  }
  if (c.disk_blocks != 0 && geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  if (g_sanitized && c.not_sanitized_because != nullptr) GTEST_SKIP() << c.not_sanitized_because;
  if (g_emulated && c.address_space_limit != RLIM_INFINITY) {
    GTEST_SKIP() << "qemu-user needs more address space for itself than the limit leaves";
  }
  if (g_emulated && std::ranges::any_of(c.environment, [](const std::string& setting) {
        return setting.starts_with("LD_PRELOAD=");
      })) {
    GTEST_SKIP() << "qemu-user would preload the library into itself";
  }
  if (g_thread_sanitized && c.address_space_limit != RLIM_INFINITY) {
    GTEST_SKIP() << "ThreadSanitizer maps more address space for its shadow than the limit leaves";
  }

  scratch folder(c.deep_parent);
  const fs::path& work = folder.work;
  if (c.disk_blocks != 0) {
    if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the block counts assume 4 KiB pages";
    const std::string options = "size=" + std::to_string(c.disk_blocks * 4096) + ",mode=0755";
    if (mount("morivane-e2e", work.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    folder.mounted = true;
  }
  for (const entry& e : c.outside) make_entry(folder.parent / e.name, e.content);
  for (const entry& e : c.before) make_entry(work / e.name, e.content);
  if (c.sparse_page_size != 0) {
    write_file(work / "big.htm", c.sparse_page_head);
    fs::resize_file(work / "big.htm", c.sparse_page_size);
  }
  for (const auto& [name, seconds] : c.modified) {
    const timespec times[2] = {{.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0},
                               {.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }
  for (const std::string& name : c.unreadable) {
    fs::permissions(work / name, fs::perms::none);
  }
  fs::path programs;
  if (c.as_nobody && geteuid() == 0) {
    fs::permissions(folder.root,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    programs = folder.root / "programs";
    copy_programs(programs);
    if (!c.read_only_folder && chown(work.c_str(), 65534, 65534) != 0) {
      FAIL() << "chown " << work;
    }
  } else if (c.as_nobody && c.read_only_folder) {  // not root already: a read-only folder will do
    fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
  }
  if (c.unlistable_folder) {
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                              fs::perms::others_exec);
  }
  if (c.disk_blocks != 0) {
    struct statvfs disk {};
    ASSERT_EQ(statvfs(work.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_bfree, c.free_blocks) << "the case's block arithmetic does not hold here";
  }

  const run_result result = run_program(c, work, programs);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(visible(result.out), visible(c.out));
  EXPECT_EQ(visible(result.err), visible(c.err));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.signal, c.signal);

  if (c.unlistable_folder) fs::permissions(work, fs::perms::owner_read, fs::perm_options::add);
  for (const std::string& name : c.unreadable) {  // readable again, to be compared
    fs::permissions(work / name, fs::perms::owner_read);
  }
  if (c.sparse_page_size != 0) {  // left alone, and too big to compare byte by byte
    EXPECT_EQ(fs::file_size(work / "big.htm"), c.sparse_page_size);
  }
  expect_folder(work, c.after, c.sparse_page_size != 0 ? "big.htm" : "");
  std::vector<entry> outside_now;
  for (const entry& e : c.outside) outside_now.push_back(e);
  outside_now.push_back({"work", k_dir});
  expect_folder(folder.parent, outside_now, programs.empty() ? "" : "programs", "work");
}

// Runs one case of a table, completed first where it has more to build.
inline void run_case(const e2e_case& listed) {
  if (!listed.complete) return run_complete_case(listed);
  e2e_case c = listed;
  c.complete(c);
  run_complete_case(c);
}

// The test that runs one case of a table (defined once, in harness_main.cc), and the line that
// gives it a binary's table: MORIVANE_E2E_CASES(group, cases()), where the harness's names are in
// scope (using namespace harness).
class e2e : public testing::TestWithParam<e2e_case> {};

inline std::string case_test_name(const testing::TestParamInfo<e2e_case>& info) {
  return case_name(info.param.what);
}

#define MORIVANE_E2E_CASES(group, cases) \
  INSTANTIATE_TEST_SUITE_P(group, e2e, testing::ValuesIn(cases), case_test_name)

}  // namespace harness

#endif  // MORIVANE_TESTS_E2E_HARNESS_H_
