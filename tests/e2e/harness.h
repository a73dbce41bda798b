// The end-to-end harness shared by the test binaries in this folder: the expected texts, a case
// (what it sets up, apart from what it expects), and the runner (harness.cc) that puts a case's
// files into a fresh temporary folder, runs the built program there as a separate process, and
// compares every byte it printed on standard output and standard error, its exit status, and
// every entry of the folder afterwards.
//
// The expected texts are written here in UTF-8 and converted with glibc's iconv, independently of
// the program's own compiled texts. Names in the cases are the names on disk: UTF-8 for names in
// any script, which the Windows build under Wine sees as those characters, or other bytes, which
// only the POSIX build can be given.
//
// Arguments of every binary: --program=PATH, the program to run (absolute); --launcher=PATH,
// optional, a command that runs it (the Wine wrapper for a program whose name ends in .exe,
// scripts/qemu-aarch64 for the aarch64 build); --sanitized when the program is built with
// AddressSanitizer, --thread-sanitized when with ThreadSanitizer.
#ifndef MORIVANE_TESTS_E2E_HARNESS_H_
#define MORIVANE_TESTS_E2E_HARNESS_H_

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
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

inline const std::string k_intro = [] {
  const std::string frame =
      "　　////////////////////////////////////////////////////////////////\n";
  return text("\n" + frame + "　　/// Morivane β1.01 ///\n" + frame +
              "\n"
              "　スレhtmからカタログの素を作成\n\n"
              "　この実行ファイルと同じフォルダにある全てのhtmファイルを処理し、\n"
              "　入力htmファイル名.txtとして出力します。\n"
              "　ファイル名が重複した場合、連番を付加して保存します。\n\n"
              "　説明は以上です。\n");
}();
inline const std::string k_prompt = text("　処理を実行しますか？(Y/N):");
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

// How the program is run: its limits, the faults around it, how it is started and what is done
// to it while it runs. None of it is what the run must give.
struct run_options {
  bool close_input = false;  // end of input after the case's input; otherwise the pipe stays open
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  bool as_nobody = false;           // not as root: as user nobody (setpriv), the folder nobody's
  bool read_only_folder = false;    // with as_nobody: a folder the program cannot write to
  bool unlistable_folder = false;   // with as_nobody: a folder it can enter but not list (0311)
  std::uint64_t disk_blocks = 0;    // the folder is a tmpfs of this many 4 KiB blocks
  std::uint64_t free_blocks = 0;    // and has this many free once the case's files are written
  bool close_output = false;        // descriptors 1 and 2 closed, as `>&- 2>&-` does
  bool output_reader_gone = false;  // standard output is a pipe nobody reads any more
  // The folder: given as the program's one argument ("work"), the program started in the folder
  // that holds it; and how many characters of nested folders to put above it, for long paths.
  bool folder_as_argument = false;
  std::size_t deep_parent = 0;
  // A copy of the program in the case's folder (its file name, left out of the comparison of the
  // folder), started from the folder that holds that folder: a shortcut's other working folder.
  bool program_in_folder = false;
  // Called every few milliseconds while the program runs, with its process and its folder.
  std::function<void(pid_t, const fs::path&)> while_running{};
  // NAME=value settings added to the program's environment (a preloaded library, its switches).
  std::vector<std::string> environment{};
};

// What a case sets up: the folder and what lies beside it, the input, and how the program is
// run. The usual input is morivane's: yes, then Enter at the closing wait (the catalogue's cases
// give its one Enter).
struct case_setup {
  std::vector<entry> before{};  // the folder's entries
  std::string input = "y\n\n";
  std::vector<entry> outside{};           // files beside the folder; they must stay as they were
  std::vector<std::string> unreadable{};  // `before` entries given mode 0
  // `before` entries given these modification times, in seconds since the epoch.
  std::vector<std::pair<std::string, std::int64_t>> modified{};
  std::uint64_t sparse_page_size = 0;   // creates the sparse page of this size without writing it
  std::string sparse_page_head{};       // the bytes at the start of the sparse page
  std::string sparse_page = "big.htm";  // its name in the folder
  run_options run{};
};

// What the run must give: every byte on standard output and standard error, how it ended, and
// every entry of the folder afterwards. The usual run prints nothing on standard error and exits
// with status 0.
struct case_expectation {
  std::string out;
  std::string err{};
  int status = 0;            // -1 when the program did not exit
  int signal = 0;            // the signal that is to end the program (status -1 then)
  std::vector<entry> after;  // every entry of the folder after the run; before's included
};

// Folders' full paths in an expected text, as the program shows them (the Windows build under Wine
// as Z:\ paths), which the runner puts in once the case's folder is made: the case's folder, the
// folder that holds it, and the folder that holds the program under test.
inline const std::string k_work_path = "\x01work\x01";
inline const std::string k_parent_path = "\x01parent\x01";
inline const std::string k_program_path = "\x01program\x01";

// One case: what it sets up, what it expects, and where it runs.
struct e2e_case {
  const char* what;
  case_setup setup;
  case_expectation expect;
  // Cases that rely on a name or a limit only one of the platforms has run only there.
  runs_on platforms = runs_on::both;
  // Why the case runs on POSIX only, for the skip message.
  const char* posix_only_because = nullptr;
  // Why the case cannot run against a build with AddressSanitizer, for the skip message.
  const char* not_sanitized_because = nullptr;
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
inline bool g_windows = false;    // the program is the .exe, run through a launcher under Wine
inline bool g_emulated = false;   // the program is another architecture's, run under qemu-user
inline bool g_sanitized = false;  // the program is built with AddressSanitizer

// Reads the arguments; call after testing::InitGoogleTest. The harness ignores SIGPIPE from then
// on: an answer written to a program that has already ended fails as a write, which is the
// program's business, instead of ending the harness.
void parse_arguments(int argc, char** argv);

std::string read_file(const fs::path& path);

void write_file(const fs::path& path, const std::string& bytes);

// Creates an entry of a case: a file, a directory, a FIFO or a symbolic link.
void make_entry(const fs::path& path, const entry_content& content);

struct run_result {
  std::string out;
  std::string err{};
  int status = -1;  // the exit status, or -1 when the program did not exit
  int signal = 0;   // the signal that ended it, if one did
  bool timed_out = false;
};

// A pipe whose ends are closed in the program once it has its standard streams.
bool make_pipe(int ends[2]);

[[noreturn]] void child_fail(const char* what);

// In a child about to start the program: the signals the harness changed for itself back to their
// defaults, as a shell starts a program.
void restore_default_signals();

// The command line: the program, through its launcher (Wine, qemu-user), as user nobody when the
// options ask for it, with the folder as its argument when they give it so. `programs`, when
// given, holds copies of the program and its launcher that the other user can reach.
std::vector<std::string> command_line(const run_options& run, const fs::path& programs);

// In the child: the standard streams onto the pipes, the options' limits, and the program.
[[noreturn]] void exec_program(const run_options& run, const fs::path& start_in,
                               const std::vector<std::string>& args, int input, int output,
                               int error);

// After a poll of the two streams: one read from each that has bytes for its sink; a stream at
// its end is closed, its descriptor set to -1.
void read_ready(pollfd (&fds)[2], std::string* (&sinks)[2]);

// Runs the program in `work` with `input` on its standard input, as the options say, and returns
// what it printed and how it ended. Tests that check a run their own way call it directly.
run_result run_program(const run_options& run, const std::string& input, const fs::path& work,
                       const fs::path& programs = {});

// Shows bytes readably in a failure message: printable ASCII as is, the rest as \xNN.
std::string visible(const std::string& bytes);

// An entry's content for a failure message.
std::string describe(const entry_content& content);

// Every entry of a folder and of its subfolders ("htm/a.txt"), with what it is and holds; but
// `except` at its top, and nothing inside the top folder `opaque`.
std::map<std::string, entry_content> folder_contents(const fs::path& work,
                                                     const std::string& except = "",
                                                     const std::string& opaque = "");

// The catalogue's nonce, made fresh at each write, as the expectations write it: `bytes` with every
// run of exactly 32 lower-case hexadecimal digits (the nonce in the page's policy, in the text's
// file names and in their calls) as k_nonce_mark, and every run of 32 in UTF-16, little-endian
// (the text files' own form), as k_nonce_mark in that form. Every other byte is compared as it is.
inline const std::string k_nonce_mark = "{nonce}";
std::string masked_nonces(const std::string& bytes);

// Compares the folder with `after`: every entry, nothing more, the nonces in the names and files
// of both masked (masked_nonces).
void expect_folder(const fs::path& work, const std::vector<entry>& after,
                   const std::string& except = "", const std::string& opaque = "");

// A fresh temporary folder (under TMPDIR, or /tmp) that holds the case's folder `work` and
// anything beside it in `parent` (the root itself, or folders nested `deep` characters below it);
// removed again, with any file system mounted on `work`, when it goes out of scope.
struct scratch {
  fs::path root;
  fs::path parent;
  fs::path work;
  bool mounted = false;

  explicit scratch(std::size_t deep = 0);
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  ~scratch();
};

// The program under test is there, or the case fails saying so (a Windows or aarch64 build that
// was never made).
void expect_program();

// Runs one case of a table, completed first where it has more to build, and checks everything it
// names.
void run_case(const e2e_case& listed);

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
