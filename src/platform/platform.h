// The platform layer: everything that differs between POSIX and Windows. One implementation file
// per platform (platform-posix.cc, platform-win32.cc), and platform.cc for the little that both do
// the same way on top of their own calls; both programs call only this.
//
// A file name exists here in two kinds. The name the system holds opens, tests and creates files:
// on POSIX the name's own bytes, on Windows its UTF-16 name carried as UTF-8. The forms the tool
// writes of a page's name, in the log and in the links of its row, are Shift-JIS; this layer says
// whether a name is text (name_as_text) and converts text to Shift-JIS (shift_jis_form), and
// nothing above it knows which platform it runs on. A name may lead
// through subfolders of the folder the program works in, with "/" between them ("htm/a.txt").
//
// A function here that can fail sets `error_number`, when given, to the error the system reported:
// errno on POSIX, GetLastError's code on Windows (for the C runtime's calls, the system's code
// behind them). Where the layer itself refuses (a page that is no regular file) it sets the code
// the system has for the case. The programs hand it up with the failure, to their main.
#ifndef MORIVANE_PLATFORM_PLATFORM_H_
#define MORIVANE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Called first thing in main. On POSIX it opens /dev/null on any of descriptors 0, 1 and 2 that
// is closed (a launcher or cron may start the tool so), because the next file the tool opened would
// take that number and a console message would land in it. It ignores SIGPIPE, so that a reader of
// standard output that goes away early cannot end the run, and SIGXFSZ, so that a file-size limit
// is a write that fails, with the tool's own message. And it sees to it that an interrupt (SIGINT,
// SIGTERM, SIGHUP; on Windows Ctrl+C, Ctrl+Break and closing the console) leaves no row file half
// written behind (see create_whole_file), and that `at_interrupt`, when not null, runs before the
// interrupt ends the process: in the signal handler on POSIX, on the console's handler thread on
// Windows while the main thread is outside file work. It may do only what is safe there
// (append_at_size, an atomic that needs no lock).
void init_process(void (*at_interrupt)());

// Prepares standard output and standard error: stops the C runtime from translating newlines (the
// tool writes its own CR LF, so that every platform writes the same bytes), and learns for each of
// the two whether it is a console that shows text in another encoding than Shift-JIS, for
// write_console. Tells whether standard output is a console.
bool init_console();

// Writes a console text, Shift-JIS with its CR LF already in place, to standard output or standard
// error (`stream`). A console that shows another encoding gets the text converted to it; a
// Shift-JIS console and every redirected stream get the bytes as they are. A console that cannot
// be written to is not a failure of the run: nothing is reported.
void write_console(std::FILE* stream, std::string_view text);

// Given exactly one argument that names a folder (what Explorer passes when a folder is dropped on
// the program), the run works in that folder instead of the current one. A folder that cannot be
// entered cannot be listed either (list_folder of "." fails): the run never falls back to another
// folder.
// Any other argument list changes nothing. On Windows the folder's name is taken from the wide
// command line, not from `argv`, whose ANSI form may have lost characters.
void use_folder_argument(int argc, char** argv);

// A name the system holds, as text: on Windows always (its UTF-16 name carried as UTF-8; a lone
// surrogate stays as its WTF-8 bytes); on POSIX when its bytes are valid UTF-8, composed first on
// macOS, which hands names over decomposed. False for a POSIX name in no known encoding, whose
// bytes are all there is. What the programs write of a name follows from this (page_name_forms).
bool name_as_text(const std::string& name, std::string* text);

// A name in the form in which two names the tool takes for one are equal: on Windows every letter
// folded as NTFS folds it (to upper case); on POSIX the ASCII letters folded (to lower case), as
// the home platform folds the bytes it shares with POSIX names. Every other byte stays as it is.
std::string folded_name(std::string_view name);

// True when a name of one entry (no folder before it) is not longer than the system allows: 255
// bytes on POSIX, 255 UTF-16 units on Windows.
bool name_fits(std::string_view name);

// The names of every entry of a folder (such as "htm", or "." for the one the run works in), files
// and folders alike, as the system holds them, in the order the system lists them. `short_names`,
// when given, gets the other names the system finds entries by: on Windows the short 8.3 names of
// those whose own name is longer; none on POSIX. False when it cannot be listed: there is none, it
// may not be read, or it is "." and the folder given as the argument could not be entered.
bool list_folder(const std::string& folder, std::vector<std::string>* names,
                 std::vector<std::string>* short_names = nullptr, int* error_number = nullptr);

// True when the order list_folder gives is the home platform's own and the run keeps it: on
// Windows (NTFS lists names in its order). False on POSIX, where the order is the file system's,
// and the run sorts names in NTFS's order (text/name_order.h) where the order is its own to choose.
bool lists_in_home_order();

// Creates a folder unless there is one of that name already; false when there is none afterwards
// (EEXIST, ERROR_ALREADY_EXISTS: a file has the name).
bool make_folder(const std::string& name, int* error_number = nullptr);

// Puts the file `from` in the place of `to` in one step, replacing the file `to` if there is one:
// a reader finds either the old file or the new one, whole. The new file's bytes reach the disk
// before its name does, so a power cut cannot leave an empty file in the old one's place. False,
// with both as they were, on failure (`to` a folder, no permission).
bool replace_file(const std::string& from, const std::string& to, int* error_number = nullptr);

void remove_file(const std::string& name);

enum class create_outcome { created, name_taken, failed };

// Creates a new file for writing in binary mode, never replacing an existing one.
create_outcome create_new_file(const std::string& name, std::FILE** file,
                               int* error_number = nullptr);

// Creates the file `name` holding `bytes`, never replacing an existing one, so that no one ever
// finds it in part: a write that fails (a full disk, a file-size limit) leaves nothing behind, and
// neither does an interrupt. On Linux the bytes go into an unnamed file (O_TMPFILE), which then
// gets its name with a link that never replaces, so even SIGKILL leaves nothing; on Windows into a
// temporary file that a rename that never replaces names, the whole of it one span of file work;
// elsewhere (no O_TMPFILE or no /proc, and macOS) the file is created under its name, which an
// interrupt finds marked for removal from the create on, and removed again on a failure or an
// interrupt: only SIGKILL can leave a part there.
create_outcome create_whole_file(const std::string& name, std::string_view bytes,
                                 int* error_number = nullptr);

// Opens a file for reading and learns its size from the open file: a descriptor, or -1. Fails for
// anything that is not a regular file, such as a directory whose name ends in ".htm" (EISDIR on
// POSIX, where it opens; Windows refuses to open it, ERROR_ACCESS_DENIED). A file is read through
// the descriptor itself, straight into the caller's buffer, with no stream's buffering or system
// calls in between.
int open_for_reading(const std::string& name, std::uint64_t* size, int* error_number = nullptr);

// Reads up to `size` bytes of the file into `buffer` and sets `got` to the count, which is smaller
// when the file shrank since its size was taken; false on a read error. The same on every system
// (platform.cc), through read_some.
bool read_file(int file, char* buffer, std::uint64_t size, std::uint64_t* got,
               int* error_number = nullptr);

// One read of the system's at the file's position, of at most `size` bytes (fewer for a large
// size): the count, 0 at the file's end, -1 on a read error.
std::int64_t read_some(int file, char* buffer, std::uint64_t size, int* error_number = nullptr);

void close_file(int file);

// When the file open as `file` was last written, in milliseconds since the epoch (UTC); false when
// the system cannot tell.
bool file_modified(int file, std::int64_t* milliseconds);

// Cuts the file back to its first `size` bytes; false on failure.
bool cut_file(std::FILE* file, std::uint64_t size);

// The error behind the C library's last failed call on a stream (fwrite, fflush, fclose), as
// `error_number` above: errno on POSIX, the system's code the C runtime met on Windows.
int stream_error_number();

// The reasons for a failure that a program names to the person running it, the same on every
// system: a full disk (or a full quota), access denied (no permission, a read-only volume, and a
// folder where a file is to be read or replaced, which Windows refuses so), anything else.
enum class error_reason { disk_full, access_denied, other };

// The reason an error number of this layer's stands for.
error_reason reason_of(int error_number);

// Appends the Shift-JIS (code page 932) form of valid UTF-8 to `out`; false, leaving `out` as it
// was, when any character has none of its own. No best fit: a character counts only when it
// converts back to itself, so "é" never becomes "e" nor "¥" a backslash.
bool shift_jis_form(std::string_view utf8, std::string& out);

// A stream's file as the system's own calls reach it: its descriptor on POSIX, its handle on
// Windows, or -1 when it has none. Taken on the main thread for append_at_size, which an
// interrupt's handler calls where no C runtime function may be.
std::intptr_t system_file(std::FILE* file);

// Appends `bytes` to the file provided it is `size` bytes long, and cuts it back to `size` when
// they cannot all be written; nothing when it is longer or shorter. Only system calls: it is safe
// in a signal handler and on the console's handler thread.
void append_at_size(std::intptr_t file, std::uint64_t size, std::string_view bytes);

// Called first on every thread but the main one: an interrupt is then always taken by the main
// thread, which is the one that knows what is half-done.
void keep_interrupts_off_this_thread();

// A span of the main thread's file work that an interrupt must not cut in two: one that comes
// meanwhile (Ctrl+C, SIGINT, SIGTERM, SIGHUP) waits until the span is released and then ends the
// process as it would have, the row file being written removed and init_process's `at_interrupt`
// run. Spans nest; only the main thread holds them. Outside a span an interrupt acts at once.
// On Windows an interrupt ends the process with status 0xC000013A, as Windows' own handling does.
void hold_interrupts();
void release_interrupts();

// Ends the process with `status` once the C runtime has written out what its streams hold, without
// running static destructors or exit handlers: the read-ahead's workers may still be using what
// those would take away.
[[noreturn]] void end_process(int status);

void sleep_ms(unsigned milliseconds);

#endif  // MORIVANE_PLATFORM_PLATFORM_H_
