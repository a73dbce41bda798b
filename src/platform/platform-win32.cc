// The platform layer on Windows. Every name is UTF-16, as the system holds it: the folder is listed
// with FindFirstFileW, and every file is opened, tested and created by its wide name, so a name
// that code page 932 cannot show works like any other. The ANSI functions would hand over "?" for
// such characters, or worse a "best fit" (the yen sign as a backslash, a path separator that
// would lead a name outside the folder). Above this layer a name is UTF-8 (WTF-8 for the lone
// surrogates NTFS allows), and the name encodings the program writes are Shift-JIS.
//
// Every path is the folder's full path with the \\?\ prefix and the name behind it, so a folder
// whose path is past 260 characters works, and a name is never taken for a device (CON, NUL).
// Names fold as NTFS folds them, every letter to its upper case, and a listing gives the short 8.3
// names as well, which the system's own search of a name matches too.
//
// A console whose output code page is not 932 (chcp 65001, as in many Windows Terminal setups)
// gets the console texts as UTF-16 through WriteConsoleW.

// rand_s, the C runtime's: the system's source of randomness (RtlGenRandom), found at run time,
// so that the program imports no advapi32.dll beside kernel32.dll and msvcrt.dll. Declared only
// when asked for before the C runtime's headers.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier): the C runtime's own switch
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/wtf8.h"

// The C runtime's own parse of the wide command line, from msvcrt.dll (which the program imports
// anyway; CommandLineToArgvW would add shell32.dll).
struct morivane_startup_info {
  int new_mode;
};
extern "C" int __wgetmainargs(  // NOLINT(bugprone-reserved-identifier): msvcrt.dll's name
    int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards, morivane_startup_info* info);

namespace {

constexpr UINT k_shift_jis_code_page = 932;

// Decided once, at the start: which standard streams are consoles that show another code page.
bool g_convert_output = false;
bool g_convert_error = false;

bool is_console(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The text as UTF-16; false when it is not valid Shift-JIS, and the caller then writes its bytes
// as they are.
bool to_wide(std::string_view text, std::wstring* wide) {
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(k_shift_jis_code_page, MB_ERR_INVALID_CHARS, text.data(),
                                         size, nullptr, 0);
  if (length <= 0) return false;
  wide->assign(static_cast<std::size_t>(length), L'\0');
  return MultiByteToWideChar(k_shift_jis_code_page, MB_ERR_INVALID_CHARS, text.data(), size,
                             wide->data(), length) == length;
}

void write_wide(HANDLE console, const std::wstring& wide) {
  const wchar_t* rest = wide.data();
  auto left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD done = 0;
    if (WriteConsoleW(console, rest, left, &done, nullptr) == 0 || done == 0) return;
    rest += done;
    left -= done;
  }
}

// --- Errors ---

// Sets the caller's error number, when it asked for one.
void report(int* error_number, DWORD code) {
  if (error_number != nullptr) *error_number = static_cast<int>(code);
}

// The system's code behind the C runtime's last failure, which the runtime keeps beside errno. A
// write that the system took but that wrote nothing is a full disk to the runtime (ENOSPC), with
// no code of the system's.
DWORD runtime_error() {
  if (_doserrno != 0) return static_cast<DWORD>(_doserrno);
  return errno == ENOSPC ? ERROR_DISK_FULL : 0;
}

// --- Names ---

// Names cross this layer as WTF-8 (text/wtf8.h).
std::string to_utf8(const wchar_t* wide, std::size_t size) {
  return wtf8_from_utf16(std::u16string(wide, wide + size));
}

std::wstring to_wide_name(const std::string& name) {
  const std::u16string units = utf16_from_wtf8(name);
  return {units.begin(), units.end()};
}

// A full path in its \\?\ form, ending in a backslash: the system then takes every name behind
// it as it stands, past MAX_PATH too.
std::wstring extended_folder(std::wstring full) {
  if (full.rfind(L"\\\\?\\", 0) != 0) {
    full = full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  }
  if (full.back() != L'\\') full += L'\\';
  return full;
}

std::wstring full_path(const wchar_t* path) {
  const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path, size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// The folder the run works in, in its extended form; the current one unless an argument named
// another.
std::wstring g_folder;

const std::wstring& run_folder() {
  if (g_folder.empty()) {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, current.data());
    current.resize(length < size ? length : 0);
    g_folder = extended_folder(current.empty() ? L"." : current);
  }
  return g_folder;
}

// A name's path; its "/" between subfolders becomes the backslash that a \\?\ path must use.
std::wstring path_of(const std::string& name) {
  std::wstring path = run_folder() + to_wide_name(name);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(run_folder().size()), path.end(), L'/',
               L'\\');
  return path;
}

// --- The folder's listing ---

// Calls `take` with the find data of every entry of the folder `path` (its \\?\ form, ending in
// a backslash), "." and ".." left out. False when it cannot be listed; a folder without a single
// entry, as a drive's root can be, is listed.
template <typename on_entry>
bool list_entries(const std::wstring& path, on_entry take, int* error_number = nullptr) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;
    report(error_number, error);
    return false;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") take(found);
  } while (FindNextFileW(search, &found) != 0);
  const DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return true;
  report(error_number, error);
  return false;
}

// --- Interrupts and files that exist only whole ---

// The console's interrupts come on a thread of their own while the main thread goes on, so the
// handler never touches a file the main thread may be writing: the main thread marks each
// deferred-interrupt section of file work, and an interrupt that comes during one ends the process
// when the section is over. State: no file work, file work under way, interrupted.
enum : LONG { k_idle = 0, k_working = 1, k_interrupted = 2 };
volatile LONG g_work = k_idle;

// Windows' own status for a process ended by Ctrl+C.
constexpr UINT k_interrupted_status = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// What init_process was given to run when an interrupt ends the process.
void (*g_at_interrupt)() = nullptr;

// Ends the process at once, as the system's own handling of the event would, once the caller's
// last work is done. TerminateProcess, not ExitProcess: the main thread or a worker may hold a lock
// of the C runtime's that its exit would wait for.
[[noreturn]] void end_interrupted() {
  if (g_at_interrupt != nullptr) g_at_interrupt();
  TerminateProcess(GetCurrentProcess(), k_interrupted_status);
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI on_console_event(DWORD /*event*/) {
  if (InterlockedExchange(&g_work, k_interrupted) == k_idle) end_interrupted();
  // The main thread is in the middle of file work, and ends the process when it is whole.
  for (;;) Sleep(INFINITE);
}

// ERROR_SUCCESS, or the write's error; one that writes nothing, as the runtime takes it, has met a
// full disk.
DWORD write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 reserved even when the process has no standard handles,
// so no file can take their numbers, and Windows has neither SIGPIPE nor SIGXFSZ. What is left is
// the console's interrupts.
void init_process(void (*at_interrupt)()) {
  g_at_interrupt = at_interrupt;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool init_console() {
  // The program writes CR LF itself; binary mode stops the C runtime from adding a second CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const bool output_is_console = is_console(STD_OUTPUT_HANDLE);
  const bool other_code_page = GetConsoleOutputCP() != k_shift_jis_code_page;
  g_convert_output = output_is_console && other_code_page;
  g_convert_error = is_console(STD_ERROR_HANDLE) && other_code_page;
  return output_is_console;
}

void write_console(std::FILE* stream, std::string_view text) {
  const bool convert = stream == stdout ? g_convert_output : stream == stderr && g_convert_error;
  std::wstring wide;
  if (convert && to_wide(text, &wide)) {
    // Whatever the C runtime still holds for the stream goes out first, to keep the order.
    std::fflush(stream);
    write_wide(GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), wide);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

namespace {

// The folder `path` names, in its extended form, when it is a folder; empty otherwise.
std::wstring folder_at(const wchar_t* path) {
  const std::wstring full = full_path(path);
  if (full.empty()) return {};
  std::wstring extended = extended_folder(full);
  const DWORD attributes = GetFileAttributesW(extended.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {};
  }
  return extended;
}

// A path as Explorer shows it: without the \\?\ prefix (\\?\UNC\ back to \\), and without
// a folder's last backslash but for a drive's root ("C:\").
std::wstring shown_path(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

}  // namespace

bool use_folder_argument(int /*argc*/, char** /*argv*/) {
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** env = nullptr;
  morivane_startup_info info{0};
  if (__wgetmainargs(&argc, &argv, &env, 0, &info) != 0 || argc != 2) return false;
  std::wstring folder = folder_at(argv[1]);
  if (folder.empty()) return false;
  g_folder = std::move(folder);
  return true;
}

bool program_folder(const char* /*argv0*/, std::string* folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: the path is longer than the buffer
  }
  const std::size_t backslash = path.rfind(L'\\');
  if (backslash == std::wstring::npos) return false;
  path.resize(backslash);
  const std::wstring shown = shown_path(path + L'\\');
  *folder = to_utf8(shown.data(), shown.size());
  return true;
}

bool is_run_folder(const std::string& folder) {
  const std::wstring other = folder_at(to_wide_name(folder).c_str());
  return !other.empty() && folded_name(to_utf8(other.data(), other.size())) ==
                               folded_name(to_utf8(run_folder().data(), run_folder().size()));
}

bool use_folder(const std::string& folder) {
  std::wstring extended = folder_at(to_wide_name(folder).c_str());
  if (extended.empty()) return false;
  g_folder = std::move(extended);
  return true;
}

std::string run_folder_path() {
  const std::wstring shown = shown_path(run_folder());
  return to_utf8(shown.data(), shown.size());
}

bool name_as_text(const std::string& name, std::string* text) {
  *text = name;
  return true;
}

// A name as NTFS compares it: without regard to case, by the system's upper-case mapping.
std::string folded_name(std::string_view name) {
  std::wstring wide = to_wide_name(std::string(name));
  if (wide.empty()) return std::string(name);
  const int size = static_cast<int>(wide.size());
  std::wstring upper(wide.size(), L'\0');
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(), size) !=
      size) {
    return std::string(name);
  }
  return to_utf8(upper.data(), upper.size());
}

// The system lists a folder in its own order (NTFS's on NTFS), which the run keeps.
bool lists_in_home_order() { return true; }

// NTFS's limit, and FAT's with long names: a name of at most 255 UTF-16 units.
bool name_fits(std::string_view name) { return utf16_from_wtf8(name).size() <= 255; }

bool shift_jis_form(std::string_view utf8, std::string& out) {
  const int size = static_cast<int>(utf8.size());
  if (size == 0) return true;
  const int wide_length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (wide_length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wide_length);
  // Without WC_NO_BEST_FIT_CHARS the system would map characters 932 lacks to look-alikes.
  BOOL used_default = FALSE;
  const int length = WideCharToMultiByte(k_shift_jis_code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         wide_length, nullptr, 0, nullptr, &used_default);
  if (length <= 0 || used_default) return false;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(k_shift_jis_code_page, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length,
                      bytes.data(), length, nullptr, &used_default);
  if (used_default) return false;
  // And only a form that reads back as the same characters is the character's own.
  std::wstring back;
  if (!to_wide(bytes, &back) || back != wide) return false;
  out += bytes;
  return true;
}

create_outcome create_new_file(const std::string& name, std::FILE** file, int* error_number) {
  *file = nullptr;
  // mingw-w64's C runtime has no fopen mode "x"; _O_EXCL gives the same exclusive create.
  const int fd =
      _wopen(path_of(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
             _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    if (errno != EEXIST) {
      report(error_number, runtime_error());
      return create_outcome::failed;
    }
    return create_outcome::name_taken;
  }
  *file = _fdopen(fd, "wb");
  if (*file == nullptr) {
    report(error_number, runtime_error());
    _close(fd);
    return create_outcome::failed;
  }
  return create_outcome::created;
}

// The create, the write and the close are one deferred-interrupt section: an interrupt waits for
// the file to be whole, or removed again after a failed write. Only a process killed outright,
// which no handler sees, can leave a part of it.
create_outcome create_atomically(const std::string& name, std::string_view bytes,
                                 int* error_number) {
  const std::wstring path = path_of(name);
  hold_interrupts();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    release_interrupts();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      report(error_number, error);
      return create_outcome::failed;
    }
    return create_outcome::name_taken;
  }
  // Marked for deletion from the moment it is made until it is whole: a process killed meanwhile
  // (the Task Manager's End task) has its handles closed by the system, and the file goes with
  // them. Where the system cannot mark it, it is written as it is, and removed on a failure.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool marked =
      SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  DWORD error = write_all(file, bytes);
  bool written = error == ERROR_SUCCESS;
  if (written && marked) {
    disposition.DeleteFile = FALSE;
    if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) ==
        0) {
      error = GetLastError();
      written = false;
    }
  }
  const bool closed = CloseHandle(file) != 0;
  if (written && !closed) error = GetLastError();
  // Still marked, a file that failed is gone with its handle.
  if ((!written || !closed) && !(marked && !written)) DeleteFileW(path.c_str());
  release_interrupts();
  if (!written || !closed) {
    report(error_number, error);
    return create_outcome::failed;
  }
  return create_outcome::created;
}

// Every entry, whatever its name: a pattern such as "*.htm" would match short names too, and so
// yield "x.htmx" or miss "x.html", as the volume's short names fall.
bool list_folder(const std::string& folder, std::vector<std::string>* names,
                 std::vector<std::string>* short_names, int* error_number) {
  names->clear();
  if (short_names != nullptr) short_names->clear();
  // A \\?\ path is taken as it stands, so "." is the folder's own path, not a name behind it.
  const std::wstring path = folder == "." ? run_folder() : path_of(folder) + L"\\";
  return list_entries(
      path,
      [&](const WIN32_FIND_DATAW& found) {
        names->push_back(to_utf8(found.cFileName, wcslen(found.cFileName)));
        // Set only where the long name is not a short one already.
        if (short_names != nullptr && found.cAlternateFileName[0] != L'\0') {
          short_names->push_back(
              to_utf8(found.cAlternateFileName, wcslen(found.cAlternateFileName)));
        }
      },
      error_number);
}

bool list_folder_kinds(const std::string& folder, std::vector<std::string>* names,
                       std::vector<folder_entry>* kinds, int* error_number) {
  names->clear();
  kinds->clear();
  const std::wstring path = folder == "." ? run_folder() : path_of(folder) + L"\\";
  return list_entries(
      path,
      [&](const WIN32_FIND_DATAW& found) {
        names->push_back(to_utf8(found.cFileName, wcslen(found.cFileName)));
        // A link (a symbolic link, a junction or mount point, WSL's symbolic link: the tags
        // that stand for another entry, "name surrogates") is never entered; other reparse
        // points, such as a cloud drive's files and folders, are what they are. The find data
        // holds the tag; Wine leaves it zero, which no real tag is, for its symbolic links.
        const DWORD tag = found.dwReserved0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            (tag == 0 || IsReparseTagNameSurrogate(tag))) {
          kinds->push_back(folder_entry::link);
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          kinds->push_back(folder_entry::folder);
        } else {
          kinds->push_back(folder_entry::other);
        }
      },
      error_number);
}

bool make_folder(const std::string& name, int* error_number) {
  const std::wstring path = path_of(name);
  if (CreateDirectoryW(path.c_str(), nullptr) != 0) return true;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  report(error_number, error);
  return false;
}

bool replace_file(const std::string& from, const std::string& to, int* error_number) {
  // MOVEFILE_WRITE_THROUGH flushes only a move done as a copy: the new file's bytes are flushed
  // here first, so that a power cut cannot leave an empty file in the old one's place.
  const std::wstring from_path = path_of(from);
  HANDLE file = CreateFileW(from_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    report(error_number, GetLastError());
    return false;
  }
  const bool flushed = FlushFileBuffers(file) != 0;
  if (!flushed) report(error_number, GetLastError());
  CloseHandle(file);
  if (!flushed) return false;
  if (MoveFileExW(from_path.c_str(), path_of(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return true;
  }
  report(error_number, GetLastError());
  return false;
}

bool remove_file(const std::string& name) { return DeleteFileW(path_of(name).c_str()) != 0; }

int open_for_reading(const std::string& name, std::uint64_t* size, int* error_number) {
  const int fd = _wopen(path_of(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    report(error_number, runtime_error());
    return -1;
  }
  struct _stati64 info {};
  const bool known = _fstati64(fd, &info) == 0;
  if (!known || (info.st_mode & _S_IFMT) != _S_IFREG) {
    report(error_number, known ? ERROR_INVALID_PARAMETER : runtime_error());
    _close(fd);
    return -1;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

std::int64_t read_some(int file, char* buffer, std::uint64_t size, int* error_number) {
  // _read takes an unsigned int count: 1 GiB at a time.
  const int n = _read(file, buffer, static_cast<unsigned>(std::min<std::uint64_t>(size, 1U << 30)));
  if (n < 0) report(error_number, runtime_error());
  return n;
}

bool seek_file(int file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const auto to = static_cast<__int64>(offset);
  return _lseeki64(file, to, SEEK_SET) == to;
}

void close_file(int file) { _close(file); }

bool file_modified(int file, std::int64_t* milliseconds) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): _get_osfhandle's documented way to a handle
  auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
  FILETIME written{};
  if (handle == INVALID_HANDLE_VALUE || GetFileTime(handle, nullptr, nullptr, &written) == 0) {
    return false;
  }
  // 100-nanosecond steps since 1601; 11644473600 seconds lie between then and 1970.
  const auto steps = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                               written.dwLowDateTime);
  *milliseconds = (steps - std::int64_t{116444736000000000}) / 10000;
  return true;
}

bool cut_file(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

int stream_error_number() { return static_cast<int>(runtime_error()); }

error_reason reason_of(int error_number) {
  switch (static_cast<DWORD>(error_number)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return error_reason::disk_full;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return error_reason::access_denied;
    default:
      return error_reason::other;
  }
}

std::intptr_t system_file(std::FILE* file) { return _get_osfhandle(_fileno(file)); }

// Through the handle alone, which the main thread took: the console's handler thread may call
// this, and must not wait for a lock of the C runtime's that the main thread holds.
void append_at_size(std::intptr_t file, std::uint64_t size, std::string_view bytes) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle carried as a number
  auto* const handle = reinterpret_cast<HANDLE>(file);
  const auto at = static_cast<LONGLONG>(size);
  LARGE_INTEGER file_size{};
  if (GetFileSizeEx(handle, &file_size) == 0 || file_size.QuadPart != at) return;
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(at & 0xffffffff);
  place.OffsetHigh = static_cast<DWORD>(at >> 32);
  const auto count = static_cast<DWORD>(bytes.size());
  DWORD written = 0;
  if (WriteFile(handle, bytes.data(), count, &written, &place) == 0 || written != count) {
    LARGE_INTEGER back{};
    back.QuadPart = at;
    if (SetFilePointerEx(handle, back, nullptr, FILE_BEGIN) != 0) SetEndOfFile(handle);
  }
}

// Spans nest; only the outermost one changes the state. The main thread alone holds them.
int g_span_depth = 0;

void hold_interrupts() {
  if (g_span_depth++ > 0) return;
  // Interrupted already: the handler is ending the process, and no new work may begin.
  if (InterlockedCompareExchange(&g_work, k_working, k_idle) != k_idle) {
    for (;;) Sleep(INFINITE);
  }
}

void release_interrupts() {
  if (--g_span_depth > 0) return;
  if (InterlockedExchange(&g_work, k_idle) == k_interrupted) end_interrupted();
}

void end_process(int status) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(status));
}

// The C runtime's heap has no arenas to choose between.
void allow_thread_arenas(unsigned /*threads*/) {}

// A job's limit counts memory committed, which a waiting thread's stack and heap hardly take.
bool memory_limited() { return false; }

// The console's control events come on a thread of their own, never on a worker.
void keep_interrupts_off_this_thread() {}

void sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }

bool random_bytes(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    const std::size_t part = std::min(size, sizeof value);
    std::memcpy(bytes, &value, part);
    bytes += part;
    size -= part;
  }
  return true;
}
