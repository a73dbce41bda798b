// The platform layer on POSIX. A terminal shows text in its locale's codeset, so console texts are
// converted to that codeset with iconv when it is not Shift-JIS.
//
// Names are bytes. One that is valid UTF-8 is text, whatever the locale says (the convention of
// Linux and macOS file systems), and is written in its Shift-JIS form; any other is written as its
// own bytes in the log and percent-encoded in the links.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string_view>

#include "platform/platform.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace {

// Set when the folder given as the argument cannot be entered, to why: the run then cannot list it.
int g_folder_error = 0;

// --- Names in Shift-JIS ---

iconv_t open_converter(const char* to, const char* from) {
  iconv_t converter = iconv_open(to, from);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
  return converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter;
}

// All of `in` through `converter`, appended to `out`; false on any character it cannot convert.
bool convert_all(iconv_t converter, std::string_view in, std::string& out) {
  if (converter == nullptr) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  const std::size_t start = out.size();
  out.resize(start + in.size() * 2 + 8);  // Shift-JIS needs at most 2 bytes per UTF-8 byte
  char* from = const_cast<char*>(in.data());
  std::size_t from_left = in.size();
  char* to = out.data() + start;
  std::size_t to_left = out.size() - start;
  const bool ok =
      iconv(converter, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1);
  out.resize(ok ? out.size() - to_left : start);
  return ok;
}

#ifdef __APPLE__
// macOS hands names over decomposed ("か" followed by a combining mark for "が"); Shift-JIS knows
// only the composed form. Untested here: there is no macOS in the test setup.
std::string composed(const std::string& name) {
  static iconv_t converter = open_converter("UTF-8", "UTF-8-MAC");
  std::string out;
  return convert_all(converter, name, out) ? out : name;
}
#else
const std::string& composed(const std::string& name) { return name; }
#endif

// Sets the caller's error number, when it asked for one.
void report(int* error_number, int number) {
  if (error_number != nullptr) *error_number = number;
}

// --- Row files that exist only whole ---

// The name of the file create_atomically is writing under its own name, for the interrupt handler
// to remove; in a fixed buffer, since a handler may call nothing that allocates. Every store the
// handler reads is ordered before the flag that tells it to read them (atomic_signal_fence): the
// handler runs on the main thread, between any two of its instructions.
char g_partial_name[PATH_MAX];
volatile std::sig_atomic_t g_partial = 0;

// While the main thread holds interrupts, one that comes is noted here and acted on when it
// releases them.
volatile std::sig_atomic_t g_holding = 0;
volatile std::sig_atomic_t g_waiting_signal = 0;

// What init_process was given to run when an interrupt ends the process.
void (*g_at_interrupt)() = nullptr;

// What an interrupt does: the half-written file goes, the caller's last work is done, and the
// signal's own default then ends the process, as if no handler had been there.
void end_interrupted(int signal_number) {
  if (g_partial != 0) {
    std::atomic_signal_fence(std::memory_order_acquire);
    unlink(g_partial_name);
  }
  if (g_at_interrupt != nullptr) g_at_interrupt();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

extern "C" void on_interrupt(int signal_number) {
  if (g_holding != 0) {
    g_waiting_signal = signal_number;
    return;
  }
  end_interrupted(signal_number);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Set once a file system or a missing /proc has shown that unnamed files cannot be used here.
bool g_no_unnamed_files = false;

// The Linux way: the bytes go into a file without a name, which the process's end takes away
// whatever ends it, and only a complete one is linked to its name. False when unnamed files are not
// to be had here; the caller then creates the file under its name.
bool create_through_unnamed_file(const std::string& name, std::string_view bytes,
                                 create_outcome* outcome, int* error_number) {
#ifdef O_TMPFILE
  if (g_no_unnamed_files) return false;
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Refused by the file system or the kernel, not by a full disk or a permission.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      report(error_number, errno);
      *outcome = create_outcome::failed;
      return true;
    }
    g_no_unnamed_files = true;
    return false;
  }
  if (!write_all(fd, bytes)) {
    report(error_number, errno);
    close(fd);
    *outcome = create_outcome::failed;
    return true;
  }
  // linkat with AT_EMPTY_PATH needs a capability; the descriptor's /proc path does not.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int error = errno;
    close(fd);
    if (error == ENOENT && access("/proc/self/fd", F_OK) != 0) {
      g_no_unnamed_files = true;
      return false;
    }
    if (error != EEXIST) report(error_number, error);
    *outcome = error == EEXIST ? create_outcome::name_taken : create_outcome::failed;
    return true;
  }
  if (close(fd) != 0) {
    report(error_number, errno);
    unlink(name.c_str());
    *outcome = create_outcome::failed;
    return true;
  }
  *outcome = create_outcome::created;
  return true;
#else
  (void)name;
  (void)bytes;
  (void)outcome;
  (void)error_number;
  return false;
#endif
}

// Everywhere else: under its name from the start, removed again if it cannot be finished.
create_outcome create_under_its_name(const std::string& name, std::string_view bytes,
                                     int* error_number) {
  if (name.size() >= sizeof g_partial_name) {
    report(error_number, ENAMETOOLONG);
    return create_outcome::failed;
  }
  // An interrupt between the create and the mark would leave the file empty: it waits.
  hold_interrupts();
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    release_interrupts();
    if (error != EEXIST) report(error_number, error);
    return error == EEXIST ? create_outcome::name_taken : create_outcome::failed;
  }
  std::memcpy(g_partial_name, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_release);
  g_partial = 1;
  release_interrupts();
  const bool written = write_all(fd, bytes);
  if (!written) report(error_number, errno);
  const bool closed = close(fd) == 0;
  if (written && !closed) report(error_number, errno);
  if (!written || !closed) unlink(name.c_str());
  g_partial = 0;
  return written && closed ? create_outcome::created : create_outcome::failed;
}

// --- Console ---

// From Shift-JIS to the terminal's codeset; open (not null) only when a standard stream is a
// terminal whose codeset is another one. Which of the two streams use it is decided once, at the
// start.
iconv_t g_to_terminal = nullptr;
bool g_convert_output = false;
bool g_convert_error = false;

// Systems spell the codeset's name differently (SHIFT_JIS, Shift-JIS, SJIS, CP932, WINDOWS-31J,
// MS_KANJI; IBM-943 on AIX): compare only the letters, in upper case, and the digits.
bool is_shift_jis(const char* codeset) {
  std::string folded;
  for (const char* c = codeset; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') {
      folded.push_back(static_cast<char>(*c - 'a' + 'A'));
    } else if ((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
      folded.push_back(*c);
    }
  }
  constexpr std::string_view k_names[] = {"SHIFTJIS",   "SJIS",    "CP932",
                                          "WINDOWS31J", "MSKANJI", "IBM943"};
  return std::ranges::any_of(k_names, [&](std::string_view name) { return folded == name; });
}

// The codeset of the locale the environment names; false when that locale does not exist. The
// locale is taken only for this question and put back to "C" at once, so that nothing else the
// tool does can depend on it.
bool terminal_codeset(std::string* codeset) {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  *codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  return true;
}

// The whole text converted, or false. A text the codeset cannot show in full (the C locale's
// ASCII cannot show Japanese) is not converted at all: its Shift-JIS bytes, which some terminal
// or a later iconv can still read, are better than a text cut short or with characters lost.
bool convert_for_terminal(std::string_view text, std::string* out) {
  iconv(g_to_terminal, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  out->assign(text.size() * 3 + 16, '\0');  // UTF-8 needs at most 3 bytes per Shift-JIS byte
  std::size_t done = 0;
  bool flushed = false;
  while (!flushed) {
    char* to = out->data() + done;
    std::size_t to_left = out->size() - done;
    // Once the input is used up, a last call ends a stateful codeset's shift sequence.
    const bool flushing = in_left == 0;
    const std::size_t result = flushing ? iconv(g_to_terminal, nullptr, nullptr, &to, &to_left)
                                        : iconv(g_to_terminal, &in, &in_left, &to, &to_left);
    done = out->size() - to_left;
    if (result != static_cast<std::size_t>(-1)) {
      flushed = flushing;
    } else if (errno == E2BIG) {
      out->resize(out->size() * 2);
    } else {
      return false;
    }
  }
  out->resize(done);
  return true;
}

}  // namespace

void init_process(void (*at_interrupt)()) {
  g_at_interrupt = at_interrupt;
#ifdef M_ARENA_MAX
  // One allocator arena for every thread: a worker that allocates anything (its start-up state,
  // which the C++ runtime frees on the worker) would otherwise reserve an arena's address space of
  // its own, and a run under an address-space limit would stop where it would not without them.
  mallopt(M_ARENA_MAX, 1);
#endif
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, and the lower standard ones are open by now.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
  }
}

bool init_console() {
  const bool output_is_terminal = isatty(STDOUT_FILENO) != 0;
  const bool error_is_terminal = isatty(STDERR_FILENO) != 0;
  // Redirected streams never look at the locale: they get Shift-JIS whatever it says.
  std::string codeset;
  if ((output_is_terminal || error_is_terminal) && terminal_codeset(&codeset) &&
      !is_shift_jis(codeset.c_str())) {
    // A codeset iconv cannot convert to leaves the texts as they are.
    iconv_t converter = iconv_open(codeset.c_str(), "CP932");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
    if (converter != reinterpret_cast<iconv_t>(-1)) g_to_terminal = converter;
  }
  g_convert_output = output_is_terminal && g_to_terminal != nullptr;
  g_convert_error = error_is_terminal && g_to_terminal != nullptr;
  return output_is_terminal;
}

void write_console(std::FILE* stream, std::string_view text) {
  const bool convert = stream == stdout ? g_convert_output : stream == stderr && g_convert_error;
  std::string converted;
  const std::string_view bytes =
      convert && convert_for_terminal(text, &converted) ? std::string_view(converted) : text;
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

bool use_folder_argument(int argc, char** argv) {
  struct stat info {};
  if (argc != 2 || stat(argv[1], &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (chdir(argv[1]) != 0) g_folder_error = errno;
  return true;
}

namespace {

// The file `argv0` names, as a shell found it: a name with a "/" as it stands, one without in the
// first folder of PATH that holds an executable file of that name (an empty entry is the current
// folder). Empty when there is none.
std::string program_file(const char* argv0) {
  if (argv0 == nullptr || argv0[0] == '\0') return {};
  std::string name = argv0;
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

bool program_folder(const char* argv0, std::string* folder) {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
  } else {
    const std::string file = program_file(argv0);
    char* resolved = file.empty() ? nullptr : realpath(file.c_str(), nullptr);
    if (resolved == nullptr) return false;
    path = resolved;
    std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  return true;
}

bool is_run_folder(const std::string& folder) {
  struct stat run {};
  struct stat other {};
  return stat(".", &run) == 0 && stat(folder.c_str(), &other) == 0 && run.st_dev == other.st_dev &&
         run.st_ino == other.st_ino;
}

bool use_folder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

std::string run_folder_path() {
  char* path = getcwd(nullptr, 0);
  if (path == nullptr) return {};
  std::string folder = path;
  std::free(path);  // NOLINT(cppcoreguidelines-no-malloc): getcwd's own allocation
  return folder;
}

bool name_as_text(const std::string& name, std::string* text) {
  if (!is_utf8(name)) return false;
  *text = composed(name);
  return true;
}

bool shift_jis_form(std::string_view utf8, std::string& out) {
  static iconv_t to_shift_jis = open_converter("CP932", "UTF-8");
  static iconv_t from_shift_jis = open_converter("UTF-8", "CP932");
  // A descriptor holds its conversion's state and buffers, for one thread at a time; the catalogue
  // reads pages on several, which take turns with the one pair.
  static std::mutex converting;
  const std::lock_guard hold(converting);
  // glibc's CP932 maps some characters one way only (U+301C WAVE DASH and U+00A5 YEN SIGN among
  // them, to 0x8160 and 0x5C): such a best fit is no form of the character's own.
  const std::size_t start = out.size();
  std::string back;
  if (convert_all(to_shift_jis, utf8, out) &&
      convert_all(from_shift_jis, std::string_view(out).substr(start), back) && back == utf8) {
    return true;
  }
  out.resize(start);
  return false;
}

// Name comparison on the home platform ignores ASCII letter case; every other byte compares
// exactly, so folding A-Z is enough and never touches a Shift-JIS byte pair's meaning.
std::string folded_name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = lower_ascii(c);
  return folded;
}

// Directory order on POSIX depends on the file system: the run sorts names in NTFS's order.
bool lists_in_home_order() { return false; }

bool name_fits(std::string_view name) { return name.size() <= NAME_MAX; }

create_outcome create_new_file(const std::string& name, std::FILE** file, int* error_number) {
  *file = nullptr;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST) {
      report(error_number, errno);
      return create_outcome::failed;
    }
    return create_outcome::name_taken;
  }
  *file = fdopen(fd, "wb");
  if (*file == nullptr) {
    report(error_number, errno);
    close(fd);
    return create_outcome::failed;
  }
  return create_outcome::created;
}

create_outcome create_atomically(const std::string& name, std::string_view bytes,
                                 int* error_number) {
  create_outcome outcome = create_outcome::failed;
  if (!create_through_unnamed_file(name, bytes, &outcome, error_number)) {
    outcome = create_under_its_name(name, bytes, error_number);
  }
  return outcome;
}

bool list_folder(const std::string& folder, std::vector<std::string>* names,
                 std::vector<std::string>* short_names, int* error_number) {
  names->clear();
  if (short_names != nullptr) short_names->clear();  // a POSIX name has no other
  if (folder == "." && g_folder_error != 0) {
    report(error_number, g_folder_error);
    return false;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    report(error_number, errno);
    return false;
  }
  bool listed = true;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      listed = errno == 0;
      if (!listed) report(error_number, errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  closedir(dir);
  return listed;
}

bool list_folder_kinds(const std::string& folder, std::vector<std::string>* names,
                       std::vector<folder_entry>* kinds, int* error_number) {
  names->clear();
  kinds->clear();
  if (folder == "." && g_folder_error != 0) {
    report(error_number, g_folder_error);
    return false;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    report(error_number, errno);
    return false;
  }
  const auto kind_of = [&](const dirent* entry) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      // Some file systems give no type in the listing: the entry itself tells, never followed.
      struct stat info {};
      if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return folder_entry::other;
      }
      if (S_ISLNK(info.st_mode)) return folder_entry::link;
      return S_ISDIR(info.st_mode) ? folder_entry::folder : folder_entry::other;
    }
    if (type == DT_LNK) return folder_entry::link;
    return type == DT_DIR ? folder_entry::folder : folder_entry::other;
  };
  bool listed = true;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      listed = errno == 0;
      if (!listed) report(error_number, errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names->emplace_back(name);
    kinds->push_back(kind_of(entry));
  }
  closedir(dir);
  return listed;
}

bool make_folder(const std::string& name, int* error_number) {
  if (mkdir(name.c_str(), 0777) == 0) return true;
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  report(error_number, error);
  return false;
}

bool replace_file(const std::string& from, const std::string& to, int* error_number) {
  const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    report(error_number, errno);
    return false;
  }
  const bool synced = fsync(fd) == 0;
  if (!synced) report(error_number, errno);
  close(fd);
  if (!synced) return false;
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  report(error_number, errno);
  return false;
}

bool remove_file(const std::string& name) { return unlink(name.c_str()) == 0; }

int open_for_reading(const std::string& name, std::uint64_t* size, int* error_number) {
  // O_NONBLOCK keeps a FIFO (named like a page, say) from stalling the run; it is refused below.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    report(error_number, errno);
    return -1;
  }
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    // A folder is what read() would refuse (EISDIR); a FIFO or a device is no page (EINVAL).
    report(error_number, !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    close(fd);
    return -1;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

std::int64_t read_some(int file, char* buffer, std::uint64_t size, int* error_number) {
  for (;;) {
    // One call reads a page's whole file; a file of gigabytes takes a few, 1 GiB at most each.
    const ssize_t n =
        read(file, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, 1U << 30)));
    if (n >= 0) return n;
    if (errno != EINTR) {
      report(error_number, errno);
      return n;
    }
  }
}

bool seek_file(int file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return lseek(file, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

void close_file(int file) { close(file); }

bool file_modified(int file, std::int64_t* milliseconds) {
  struct stat info {};
  if (fstat(file, &info) != 0) return false;
#ifdef __APPLE__
  const struct timespec& written = info.st_mtimespec;
#else
  const struct timespec& written = info.st_mtim;
#endif
  *milliseconds = std::int64_t{written.tv_sec} * 1000 + written.tv_nsec / 1000000;
  return true;
}

bool cut_file(std::FILE* file, std::uint64_t size) {
  return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

int stream_error_number() { return errno; }

error_reason reason_of(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
      return error_reason::disk_full;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return error_reason::access_denied;
    default:
      return error_reason::other;
  }
}

std::intptr_t system_file(std::FILE* file) { return fileno(file); }

void append_at_size(std::intptr_t file, std::uint64_t size, std::string_view bytes) {
  const int fd = static_cast<int>(file);
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(size)) return;
  if (!write_all(fd, bytes)) (void)ftruncate(fd, static_cast<off_t>(size));
}

void allow_thread_arenas(unsigned threads) {
#ifdef M_ARENA_MAX
  // The main thread's arena and one for each worker. glibc learns the limit when a thread first
  // needs an arena, so it holds only when set before any thread but the main one allocates.
  mallopt(M_ARENA_MAX, static_cast<int>(threads) + 1);
#else
  (void)threads;
#endif
}

bool memory_limited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

void keep_interrupts_off_this_thread() {
  // Every signal sent to the process; those a thread's own fault raises stay with the thread.
  sigset_t sent;
  sigfillset(&sent);
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&sent, own);
  }
  pthread_sigmask(SIG_BLOCK, &sent, nullptr);
}

void hold_interrupts() {
  g_holding = g_holding + 1;  // sections nest
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void release_interrupts() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_holding = g_holding - 1;
  if (g_holding != 0) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // One that came meanwhile is acted on now; one that comes from here on, at once.
  const int waiting = g_waiting_signal;
  if (waiting != 0) end_interrupted(waiting);
}

void end_process(int status) {
  std::fflush(nullptr);
  _exit(status);
}

void sleep_ms(unsigned milliseconds) {
  timespec rest{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

bool random_bytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
#ifdef __linux__
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
#else
  // getentropy gives 256 bytes a call at the most.
  for (std::size_t at = 0; at < size; at += 256) {
    if (getentropy(bytes + at, std::min<std::size_t>(256, size - at)) != 0) return false;
  }
  return true;
#endif
}
