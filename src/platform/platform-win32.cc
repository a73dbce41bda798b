// The platform layer on Windows. Directory search and the existence test are the system's own
// FindFirstFileA, so names match as Explorer and the command prompt match them: without regard to
// letter case, and against short 8.3 names too. Names pass through the ANSI code page (932 on a
// Japanese desktop) unconverted. A console whose output code page is not 932 (chcp 65001, as in
// many Windows Terminal setups) gets the console texts as UTF-16 through WriteConsoleW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace {

constexpr UINT k_shift_jis_code_page = 932;

// Decided once, at the start: which standard streams are consoles that show another code page.
bool g_convert_output = false;
bool g_convert_error = false;

bool is_console(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool write_bytes(std::FILE* stream, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::ferror(stream) == 0;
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

bool write_wide(HANDLE console, const std::wstring& wide) {
  const wchar_t* rest = wide.data();
  auto left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD done = 0;
    if (WriteConsoleW(console, rest, left, &done, nullptr) == 0 || done == 0) return false;
    rest += done;
    left -= done;
  }
  return true;
}

}  // namespace

// The C runtime keeps descriptors 0 to 2 reserved even when the process has no standard handles,
// so no file can take their numbers, and Windows has no SIGPIPE: nothing to do.
void init_process() {}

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

bool write_console(std::FILE* stream, std::string_view text) {
  const bool convert = stream == stdout ? g_convert_output : stream == stderr && g_convert_error;
  std::wstring wide;
  if (convert && to_wide(text, &wide)) {
    // Whatever the C runtime still holds for the stream goes out first, to keep the order.
    std::fflush(stream);
    return write_wide(GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), wide);
  }
  return write_bytes(stream, text);
}

std::vector<std::string> find_pages() {
  std::vector<std::string> pages;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*.htm", &found);
  if (search == INVALID_HANDLE_VALUE) return pages;
  do {
    pages.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return pages;
}

bool name_exists(const std::string& name) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(name.c_str(), &found);
  const bool exists = search != INVALID_HANDLE_VALUE;
  if (exists) FindClose(search);
  return exists;
}

create_outcome create_new_file(const std::string& name, std::FILE** file) {
  *file = nullptr;
  // mingw-w64's C runtime has no fopen mode "x"; _O_EXCL gives the same exclusive create.
  const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? create_outcome::name_taken : create_outcome::failed;
  *file = _fdopen(fd, "wb");
  if (*file == nullptr) {
    _close(fd);
    return create_outcome::failed;
  }
  return create_outcome::created;
}

std::FILE* open_page(const std::string& name, std::uint64_t* size) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return nullptr;
  struct _stati64 info {};
  if (_fstati64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::FILE* open_for_append(const std::string& name, std::uint64_t* size) {
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (file == nullptr) return nullptr;
  struct _stati64 info {};
  if (_fstati64(_fileno(file), &info) != 0) {
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

bool cut_file(std::FILE* file, std::uint64_t size) {
  return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

void sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }
