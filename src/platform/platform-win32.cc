// The platform layer on Windows. Every name is UTF-16, as the system holds it: the folder is listed
// with FindFirstFileW, and every file is opened, tested and created by its wide name, so a name
// that code page 932 cannot show works like any other. The ANSI functions would hand over "?" for
// such characters, or worse a "best fit" (the yen sign as a backslash, which made a name reach
// outside the folder). Above this layer a name is UTF-8 (WTF-8 for the lone surrogates NTFS
// allows), and the forms the tool writes are Shift-JIS.
//
// Every path is the folder's full path with the \\?\ prefix and the name behind it, so a folder
// whose path is past 260 characters works, and a name is never taken for a device (CON, NUL).
// The existence test answers from one listing of the folder, names compared as NTFS compares them:
// without regard to letter case, and against short 8.3 names too.
//
// A console whose output code page is not 932 (chcp 65001, as in many Windows Terminal setups)
// gets the console texts as UTF-16 through WriteConsoleW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"
#include "text/page_names.h"
#include "text/shift_jis_forms.h"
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

const std::wstring& folder() {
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
  std::wstring path = folder() + to_wide_name(name);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(folder().size()), path.end(), L'/',
               L'\\');
  return path;
}

// --- The folder's listing ---

// The existence test answers from one listing of the folder, taken when it is first needed, plus
// the names this run created or found taken. A search per name would read the whole folder each
// time under Wine, which made a run quadratic in its pages, and costs a call per name on Windows. A
// name that appears after the listing is still caught by the exclusive create, which then takes
// the next number.
struct folder_listing {
  bool loaded = false;
  bool failed = false;                     // the folder could not be listed
  std::vector<std::string> pages;          // handed over to find_pages
  std::unordered_set<std::wstring> taken;  // every name, folded
};

// A name as NTFS compares it: without regard to case, by the system's upper-case mapping.
std::wstring folded(std::wstring name) {
  if (name.empty()) return name;
  const int size = static_cast<int>(name.size());
  std::wstring upper(name.size(), L'\0');
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), size, upper.data(), size) !=
      size) {
    return name;
  }
  return upper;
}

// Calls `take` with the find data of every entry of the folder `path` (its \\?\ form, ending in
// a backslash), "." and ".." left out. False when it cannot be listed; a folder without a single
// entry, as a drive's root can be, is listed.
template <typename on_entry>
bool list_entries(const std::wstring& path, on_entry take) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") take(found);
  } while (FindNextFileW(search, &found) != 0);
  const bool listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return listed;
}

folder_listing& listing() {
  static folder_listing listed;
  if (listed.loaded) return listed;
  listed.loaded = true;
  // Every entry, the pages filtered here: the pattern "*.htm" would match short names too, and so
  // yield "x.htmx" or miss "x.html" depending on the volume.
  listed.failed = !list_entries(folder(), [](const WIN32_FIND_DATAW& found) {
    // The short name counts too, as the system's own search of a name matches it.
    listed.taken.insert(folded(found.cFileName));
    if (found.cAlternateFileName[0] != L'\0') listed.taken.insert(folded(found.cAlternateFileName));
    std::string name = to_utf8(found.cFileName, wcslen(found.cFileName));
    if (is_page_file_name(name)) listed.pages.push_back(std::move(name));
  });
  return listed;
}

void take_name(const std::string& name) { listing().taken.insert(folded(to_wide_name(name))); }

// --- Row files that exist only whole ---

// The path of the file create_whole_file is writing, for the console's interrupt handler, which
// runs on a thread of its own while the write goes on: the file is opened with FILE_SHARE_DELETE,
// so the handler can remove it under the writer.
wchar_t g_partial_path[32768];
volatile LONG g_partial = 0;

BOOL WINAPI remove_partial_and_end(DWORD /*event*/) {
  if (g_partial != 0) DeleteFileW(g_partial_path);
  return FALSE;  // and the system's own handling ends the process
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 reserved even when the process has no standard handles,
// so no file can take their numbers, and Windows has neither SIGPIPE nor SIGXFSZ. What is left is
// the console's interrupts: the row file being written goes first.
void init_process() { SetConsoleCtrlHandler(remove_partial_and_end, TRUE); }

bool init_console() {
  // The tool writes CR LF itself; binary mode stops the C runtime from adding a second CR.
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

void use_folder_argument(int /*argc*/, char** /*argv*/) {
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** env = nullptr;
  morivane_startup_info info{0};
  if (__wgetmainargs(&argc, &argv, &env, 0, &info) != 0 || argc != 2) return;
  const std::wstring full = full_path(argv[1]);
  if (full.empty()) return;
  const std::wstring extended = extended_folder(full);
  const DWORD attributes = GetFileAttributesW(extended.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  g_folder = extended;
}

bool find_pages(std::vector<std::string>* pages) {
  folder_listing& listed = listing();
  if (listed.failed) return false;
  // The listing's pages are needed only here: they are handed over, not copied.
  *pages = std::move(listed.pages);
  listed.pages.clear();
  return true;
}

written_name page_name_forms(const std::string& page) {
  return text_name_forms(page, shift_jis_form);
}

bool name_exists(const std::string& name) {
  return listing().taken.contains(folded(to_wide_name(name)));
}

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

create_outcome create_new_file(const std::string& name, std::FILE** file) {
  *file = nullptr;
  // mingw-w64's C runtime has no fopen mode "x"; _O_EXCL gives the same exclusive create.
  const int fd =
      _wopen(path_of(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
             _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    if (errno != EEXIST) return create_outcome::failed;
    take_name(name);
    return create_outcome::name_taken;
  }
  *file = _fdopen(fd, "wb");
  if (*file == nullptr) {
    _close(fd);
    return create_outcome::failed;
  }
  take_name(name);
  return create_outcome::created;
}

create_outcome create_whole_file(const std::string& name, std::string_view bytes) {
  const std::wstring path = path_of(name);
  if (path.size() >= sizeof g_partial_path / sizeof g_partial_path[0])
    return create_outcome::failed;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return create_outcome::failed;
    take_name(name);
    return create_outcome::name_taken;
  }
  wmemcpy(g_partial_path, path.c_str(), path.size() + 1);
  InterlockedExchange(&g_partial, 1);
  const bool written = write_all(file, bytes);
  const bool closed = CloseHandle(file) != 0;
  if (!written || !closed) DeleteFileW(path.c_str());
  InterlockedExchange(&g_partial, 0);
  if (!written || !closed) return create_outcome::failed;
  take_name(name);
  return create_outcome::created;
}

bool list_folder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  return list_entries(path_of(folder) + L"\\", [&](const WIN32_FIND_DATAW& found) {
    names->push_back(to_utf8(found.cFileName, wcslen(found.cFileName)));
  });
}

bool make_folder(const std::string& name) {
  const std::wstring path = path_of(name);
  if (CreateDirectoryW(path.c_str(), nullptr) != 0) return true;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExW(path_of(from).c_str(), path_of(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_file(const std::string& name) { DeleteFileW(path_of(name).c_str()); }

int open_page(const std::string& name, std::uint64_t* size) {
  const int fd = _wopen(path_of(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stati64 info {};
  if (_fstati64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

std::int64_t read_some(int page, char* buffer, std::uint64_t size) {
  // _read takes an unsigned int count: 1 GiB at a time.
  return _read(page, buffer, static_cast<unsigned>(std::min<std::uint64_t>(size, 1U << 30)));
}

void close_page(int page) { _close(page); }

bool cut_file(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

// The console's control handler runs on a thread of its own while the main thread goes on, so it
// could never tell whether owed bytes are being written that instant: nothing is owed here, and
// the log gets every piece when it is made.
bool owe_to_file(std::FILE* /*file*/, std::uint64_t /*size*/, std::string_view /*bytes*/) {
  return false;
}

void forget_owed() {}

void pay_owed() {}

// The console's control events come on a thread of their own, never on a worker.
void keep_interrupts_off_this_thread() {}

void sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }
