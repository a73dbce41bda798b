// The end-to-end harness's runner (harness.h): the case's folder made, the program run as a
// separate process with its standard streams on pipes, and everything it printed and left
// compared. Compiled once into a library that every end-to-end test binary links.
#include "harness.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace harness {

// The runner's own: the arguments only it reads, and the steps of a case's run.
namespace {

std::string g_launcher;
bool g_thread_sanitized = false;  // the program is built with ThreadSanitizer

// Copies the program and its launcher into `programs`, for a run as user nobody: the checkout
// they were built in may be private to its owner (a home folder of mode 0700).
void copy_programs(const fs::path& programs) {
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

// Reads standard output and standard error until both close and the program has ended, calling
// the options' while_running on the way; kills the program when it runs past the deadline.
void collect_output(const run_options& run, pid_t pid, const fs::path& work, int output, int error,
                    run_result& result) {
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
      break;
    }
    if (run.while_running && !exited) run.while_running(pid, work);
    if (poll(fds, 2, run.while_running ? 2 : 50) > 0) read_ready(fds, sinks);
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
void drop_sanitizer_warning(std::string& err) {
  const std::size_t line_end = err.find('\n');
  if (err.rfind("==", 0) == 0 && line_end != std::string::npos &&
      err.find("==WARNING: AddressSanitizer failed to allocate ") < line_end) {
    err.erase(0, line_end + 1);
  }
}

// Where scratch folders go: TMPDIR, as the shell tests have it, or /tmp.
std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A folder's full path as the program shows it: on POSIX the path with its links resolved, as the
// system gives the working folder; under Wine the same on drive Z:, which is the root there.
std::string shown_path(const fs::path& folder) {
  std::string path = fs::canonical(folder).string();
  if (!g_windows) return path;
  std::ranges::replace(path, '/', '\\');
  return "Z:" + path;
}

// The expected text with the folders' paths in place of their stand-ins (k_work_path, ...).
std::string with_paths(std::string text, const fs::path& work) {
  const std::pair<const std::string&, fs::path> paths[] = {
      {k_work_path, work},
      {k_parent_path, work.parent_path()},
      {k_program_path, fs::absolute(g_program).parent_path()}};
  for (const auto& [stand_in, folder] : paths) {
    for (std::size_t at = text.find(stand_in); at != std::string::npos;
         at = text.find(stand_in, at)) {
      const std::string shown = shown_path(folder);
      text.replace(at, stand_in.size(), shown);
      at += shown.size();
    }
  }
  return text;
}

// Runs one case, complete, from start to end and checks everything it names.
void run_complete_case(const e2e_case& c) {
  const case_setup& setup = c.setup;
  const run_options& run = setup.run;
  const case_expectation& expected = c.expect;
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (c.platforms == (g_windows ? runs_on::posix : runs_on::windows)) {
    GTEST_SKIP() << (c.posix_only_because != nullptr
                         ? c.posix_only_because
                         : "relies on a name or limit the other platform has");
  }
  if (run.disk_blocks != 0 && geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  if (g_sanitized && c.not_sanitized_because != nullptr) GTEST_SKIP() << c.not_sanitized_because;
  if (g_emulated && run.address_space_limit != RLIM_INFINITY) {
    GTEST_SKIP() << "qemu-user needs more address space for itself than the limit leaves";
  }
  if (g_emulated && std::ranges::any_of(run.environment, [](const std::string& setting) {
        return setting.starts_with("LD_PRELOAD=");
      })) {
    GTEST_SKIP() << "qemu-user would preload the library into itself";
  }
  if (g_thread_sanitized && run.address_space_limit != RLIM_INFINITY) {
    GTEST_SKIP() << "ThreadSanitizer maps more address space for its shadow than the limit leaves";
  }

  scratch folder(run.deep_parent);
  const fs::path& work = folder.work;
  if (run.disk_blocks != 0) {
    if (sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the block counts assume 4 KiB pages";
    const std::string options = "size=" + std::to_string(run.disk_blocks * 4096) + ",mode=0755";
    if (mount("morivane-e2e", work.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    folder.mounted = true;
  }
  for (const entry& e : setup.outside) make_entry(folder.parent / e.name, e.content);
  for (const entry& e : setup.before) make_entry(work / e.name, e.content);
  if (setup.sparse_page_size != 0) {
    write_file(work / setup.sparse_page, setup.sparse_page_head);
    fs::resize_file(work / setup.sparse_page, setup.sparse_page_size);
  }
  for (const auto& [name, seconds] : setup.modified) {
    const timespec times[2] = {{.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0},
                               {.tv_sec = static_cast<time_t>(seconds), .tv_nsec = 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }
  for (const std::string& name : setup.unreadable) {
    fs::permissions(work / name, fs::perms::none);
  }
  fs::path programs;
  if (run.as_nobody && geteuid() == 0) {
    fs::permissions(folder.root,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    programs = folder.root / "programs";
    copy_programs(programs);
    if (!run.read_only_folder && chown(work.c_str(), 65534, 65534) != 0) {
      FAIL() << "chown " << work;
    }
  } else if (run.as_nobody &&
             run.read_only_folder) {  // not root already: a read-only folder will do
    fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
  }
  if (run.unlistable_folder) {
    fs::permissions(work, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                              fs::perms::others_exec);
  }
  if (run.disk_blocks != 0) {
    struct statvfs disk {};
    ASSERT_EQ(statvfs(work.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_bfree, run.free_blocks) << "the case's block arithmetic does not hold here";
  }

  const run_result result = run_program(run, setup.input, work, programs);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(visible(result.out), visible(with_paths(expected.out, work)));
  EXPECT_EQ(visible(result.err), visible(with_paths(expected.err, work)));
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.signal, expected.signal);

  if (run.unlistable_folder) fs::permissions(work, fs::perms::owner_read, fs::perm_options::add);
  for (const std::string& name : setup.unreadable) {  // readable again, to be compared
    fs::permissions(work / name, fs::perms::owner_read);
  }
  if (setup.sparse_page_size != 0) {  // left alone, and too big to compare byte by byte
    EXPECT_EQ(fs::file_size(work / setup.sparse_page), setup.sparse_page_size);
  }
  expect_folder(work, expected.after,
                setup.sparse_page_size != 0 ? setup.sparse_page
                : run.program_in_folder     ? fs::path(g_program).filename().string()
                                            : "");
  std::vector<entry> outside_now;
  for (const entry& e : setup.outside) outside_now.push_back(e);
  outside_now.push_back({"work", k_dir});
  expect_folder(folder.parent, outside_now, programs.empty() ? "" : "programs", "work");
}

}  // namespace

void parse_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--program=", 0) == 0) g_program = arg.substr(10);
    if (arg.rfind("--launcher=", 0) == 0) g_launcher = arg.substr(11);
    if (arg == "--sanitized") g_sanitized = true;
    if (arg == "--thread-sanitized") g_thread_sanitized = true;
  }
  g_windows = g_program.ends_with(".exe");
  g_emulated = !g_launcher.empty() && !g_windows;
  std::signal(SIGPIPE, SIG_IGN);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void make_entry(const fs::path& path, const entry_content& content) {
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

bool make_pipe(int ends[2]) {
  return pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
         fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

[[noreturn]] void child_fail(const char* what) {
  std::perror(what);
  _exit(127);
}

void restore_default_signals() {
  std::signal(SIGPIPE, SIG_DFL);
  // A file-size limit makes writes fail as on a full disk: the program itself must ignore the
  // signal, and see the error.
  std::signal(SIGXFSZ, SIG_DFL);
}

std::vector<std::string> command_line(const run_options& run, const fs::path& programs) {
  const auto reachable = [&](const std::string& path) {
    return programs.empty() ? path : (programs / fs::path(path).filename()).string();
  };
  std::vector<std::string> argv;
  if (run.as_nobody && geteuid() == 0) {
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  if (!g_launcher.empty()) argv.push_back(reachable(g_launcher));
  argv.push_back(reachable(g_program));
  if (run.folder_as_argument) argv.emplace_back("work");
  return argv;
}

[[noreturn]] void exec_program(const run_options& run, const fs::path& start_in,
                               const std::vector<std::string>& args, int input, int output,
                               int error) {
  if (chdir(start_in.c_str()) != 0) child_fail("chdir");
  dup2(input, 0);
  if (run.close_output) {
    close(1);
    close(2);
  } else {
    dup2(output, 1);
    dup2(error, 2);
  }
  restore_default_signals();
  const rlimit fsize{run.file_size_limit, run.file_size_limit};
  rlimit as{run.address_space_limit, run.address_space_limit};
  if (g_sanitized && run.address_space_limit != RLIM_INFINITY) {
    // AddressSanitizer reserves terabytes of address space for its shadow memory and cannot
    // start under the limit; its allocator's own limit makes a larger malloc fail instead.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string limited = std::string(options != nullptr ? options : "") +
                                ":allocator_may_return_null=1:max_allocation_size_mb=" +
                                std::to_string(run.address_space_limit >> 20);
    setenv("ASAN_OPTIONS", limited.c_str(), 1);
    as = {RLIM_INFINITY, RLIM_INFINITY};
  }
  if (setrlimit(RLIMIT_FSIZE, &fsize) != 0 || setrlimit(RLIMIT_AS, &as) != 0) {
    child_fail("setrlimit");
  }
  for (const std::string& setting : run.environment) {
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
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  child_fail("execvp");
}

void read_ready(pollfd (&fds)[2], std::string* (&sinks)[2]) {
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

run_result run_program(const run_options& run, const std::string& input, const fs::path& work,
                       const fs::path& programs) {
  std::vector<std::string> argv = command_line(run, programs);
  const fs::path start_in =
      run.folder_as_argument || run.program_in_folder ? work.parent_path() : work;
  if (run.program_in_folder) {
    const fs::path copy = work / fs::path(g_program).filename();
    fs::copy_file(g_program, copy);
    std::ranges::replace(argv, g_program, copy.string());
  }
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (!make_pipe(in_pipe) || !make_pipe(out_pipe) || !make_pipe(err_pipe)) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) exec_program(run, start_in, argv, in_pipe[0], out_pipe[1], err_pipe[1]);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A reader that has gone: every write to the pipe fails with EPIPE (and SIGPIPE).
  if (run.output_reader_gone) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  // The input is short and fits the pipe; the pipe stays open unless the case ends the input, so
  // a program that waits for more than it was given hangs and times out instead of passing. A
  // program that has already ended or closed its input (EPIPE) chose not to read it: what it
  // printed and how it ended are the case's to judge.
  if (!input.empty()) {
    const ssize_t written = write(in_pipe[1], input.data(), input.size());
    if (written != static_cast<ssize_t>(input.size()) && !(written < 0 && errno == EPIPE)) {
      ADD_FAILURE() << "write to the program's input: "
                    << (written < 0 ? std::strerror(errno) : "written in part");
    }
  }
  if (run.close_input) close(in_pipe[1]);

  run_result result;
  collect_output(run, pid, work, out_pipe[0], err_pipe[0], result);
  if (!run.close_input) close(in_pipe[1]);
  if (g_sanitized && run.address_space_limit != RLIM_INFINITY) drop_sanitizer_warning(result.err);
  return result;
}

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

std::string describe(const entry_content& content) {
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

std::map<std::string, entry_content> folder_contents(const fs::path& work,
                                                     const std::string& except,
                                                     const std::string& opaque) {
  std::map<std::string, entry_content> found;
  for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::directory_entry& e = *it;
    // lexically: a symbolic link is named as it stands, not by where it leads
    const std::string name = e.path().lexically_relative(work).string();
    if (name == except) {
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

std::string masked_nonces(const std::string& bytes) {
  const auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // The same in UTF-16, little-endian (the search's text files): a digit and a zero byte each.
  const auto hex16 = [&](std::size_t at) {
    return at + 1 < bytes.size() && is_hex(bytes[at]) && bytes[at + 1] == '\0';
  };
  const auto word16 = [&](std::size_t at) {
    return at + 1 < bytes.size() && is_word(bytes[at]) && bytes[at + 1] == '\0';
  };
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end16 = at;
    while (hex16(end16)) end16 += 2;
    if (end16 - at == 64 && (at < 2 || !word16(at - 2)) && !word16(end16)) {
      for (const char c : k_nonce_mark) out += std::string{c, '\0'};
      at = end16;
      continue;
    }
    std::size_t end = at;
    while (end < bytes.size() && is_hex(bytes[end])) ++end;
    const bool alone =
        (at == 0 || !is_word(bytes[at - 1])) && (end == bytes.size() || !is_word(bytes[end]));
    if (end - at == 32 && alone) {
      out += k_nonce_mark;
    } else {
      out.append(bytes, at, std::max(end, at + 1) - at);
    }
    at = std::max(end, at + 1);
  }
  return out;
}

void expect_folder(const fs::path& work, const std::vector<entry>& after, const std::string& except,
                   const std::string& opaque) {
  std::map<std::string, entry_content> expected;
  for (const entry& e : after) {
    entry_content content = e.content;
    if (content.kind == entry_kind::file) content.bytes = masked_nonces(content.bytes);
    expected[masked_nonces(e.name)] = content;
  }
  std::map<std::string, entry_content> found;
  for (auto& [name, content] : folder_contents(work, except, opaque)) {
    if (content.kind == entry_kind::file) content.bytes = masked_nonces(content.bytes);
    found[masked_nonces(name)] = content;
  }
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

scratch::scratch(std::size_t deep) {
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

scratch::~scratch() {
  if (mounted) umount2(work.c_str(), MNT_DETACH);
  std::error_code ignored;
  fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

void expect_program() {
  ASSERT_FALSE(g_program.empty()) << "usage: --program=PATH [--launcher=PATH]";
  ASSERT_TRUE(fs::is_regular_file(g_program))
      << "the program to test is not there: " << g_program << " (build it first)";
}

void run_case(const e2e_case& listed) {
  if (!listed.complete) return run_complete_case(listed);
  e2e_case c = listed;
  c.complete(c);
  run_complete_case(c);
}

}  // namespace harness
