// The platform layer: what differs between POSIX and Windows, and nothing else. platform-posix.cc
// and platform-win32.cc each implement it for one system; platform.cc holds the little both do the
// same way on top of their own calls. Both programs reach the system only through this. The rules
// they follow (which names are pages, the order of the pages, when a name is taken, what an
// interrupt still writes to the log) are above it, written once, and use what it gives.
//
// A name here is the one the system holds, which opens, tests and creates files: on POSIX its
// bytes, on Windows its UTF-16 name carried as WTF-8 (UTF-8, with a lone surrogate as the three
// bytes UTF-8 would give it). It may lead through subfolders of the folder the run works in, with
// "/" between them ("htm/a.txt"). What the program writes of a name (in the log, in a row's links)
// is Shift-JIS: this layer says whether a name is text (name_as_text) and converts text to
// Shift-JIS (shift_jis_form), so nothing above it needs to know which system it runs on.
//
// A function here that can fail sets `error_number`, when given, to the error the system reported:
// errno on POSIX, GetLastError's code on Windows (for the C runtime's calls, the system's code
// behind them). Where the layer itself refuses (a file that is no regular file) it sets the code
// the system has for the case. The programs hand it up with the failure, to their main.
#ifndef MORIVANE_PLATFORM_PLATFORM_H_
#define MORIVANE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// --- The process and the console ---

// Called first, before the program does anything else. On POSIX it opens /dev/null on any of
// descriptors 0, 1 and 2 that is closed (a launcher or cron may start the program so), because the
// next file the program opened would take that number and a console message would land in it; it
// ignores SIGPIPE, so that a reader of standard output that goes away early cannot end the run,
// and SIGXFSZ, so that going past a file-size limit is a write that fails, with the program's own
// message; and with glibc it keeps every thread on one allocator arena (see
// conversion/read_ahead.h).
//
// On both it takes over interrupts: SIGINT, SIGTERM and SIGHUP (each unless whoever started the
// tool made it ignored), on Windows Ctrl+C, Ctrl+Break and closing the console. An interrupt acts
// at once, or at the end of the deferred-interrupt section it came in (hold_interrupts): on POSIX
// it first removes the file create_atomically is writing under its name, if any; then it calls
// `at_interrupt` (when not null), and ends the process as it would have ended without a handler:
// on POSIX by the signal itself, on Windows with status 0xC000013A, as Windows' own handling does.
// `at_interrupt` runs in the signal handler on POSIX and on the console's handler thread on
// Windows, so it may use only what is safe there: append_at_size, and atomics that need no lock.
void init_process(void (*at_interrupt)());

// Prepares standard output and standard error: stops the C runtime from translating newlines (the
// tool writes its own CR LF, so that every platform writes the same bytes), and learns for each of
// the two whether it is a console that shows text in another encoding than Shift-JIS, for
// write_console. Tells whether standard output is a console.
bool init_console();

// Writes a console text, Shift-JIS with its CR LF already in place, to standard output or standard
// error (`stream`). A console that shows another encoding gets the text converted to it (through
// iconv on POSIX, as UTF-16 on Windows); a Shift-JIS console and every redirected stream get the
// bytes as they are, and so does a text that cannot be converted whole. A console that cannot be
// written to is not a failure of the run: nothing is reported.
void write_console(std::FILE* stream, std::string_view text);

// Given exactly one argument that names a folder (what Explorer passes when a folder is dropped on
// the program), the run works in that folder instead of the current one. Any other argument list
// changes nothing. When the folder is there but cannot be entered, list_folder(".") fails, so the
// run stops at its listing rather than work in another folder. On Windows the folder's name is
// taken from the wide command line, not from `argv`, whose ANSI form may have lost characters.
// True when the one argument named a folder, the run's folder from then on.
bool use_folder_argument(int argc, char** argv);

// The folder that holds the program's own file, in full, as a name the system holds: on Windows
// the .exe's (GetModuleFileNameW); on POSIX the file /proc/self/exe leads to, or where there is
// no /proc, `argv0` resolved (searched for in PATH when it has no "/") with its links followed.
// False when it cannot be told.
bool program_folder(const char* argv0, std::string* folder);

// True when `folder` (a full path, as program_folder gives it) is the folder the run works in.
bool is_run_folder(const std::string& folder);

// Makes the run work in `folder` (a full path, as program_folder gives it) from then on; false,
// with the run's folder as it was, when it is not a folder that can be entered. Called before the
// run's folder is first listed (common/listing.h).
bool use_folder(const std::string& folder);

// The full path of the folder the run works in, as the system's own tools show it ("/home/a/b",
// "C:\Users\a\b", without Windows' \\?\ prefix), as a name the system holds: for the
// messages that name it. Empty when the system cannot tell.
std::string run_folder_path();

// Ends the process with `status` once the C runtime has written out what its streams hold, without
// running static destructors or exit handlers: the read-ahead's workers may still be using what
// those would take away.
[[noreturn]] void end_process(int status);

// Waits `milliseconds`, whatever signals come meanwhile.
void sleep_ms(unsigned milliseconds);

// --- Errors ---

// The error behind the C library's last failed call on a stream (fwrite, fflush, fclose), as
// `error_number` above: errno on POSIX, the system's code the C runtime met on Windows.
int stream_error_number();

// The reasons for a failure that a program names to the person running it, the same on every
// system: a full disk (or a full quota), access denied (no permission, a read-only volume, and a
// folder where a file is to be read or replaced, which Windows refuses so), anything else.
enum class error_reason { disk_full, access_denied, other };

// The reason an error number of this layer's stands for.
error_reason reason_of(int error_number);

// --- Names ---

// A name the system holds, as text: on Windows always (its WTF-8 as it is); on POSIX when its bytes
// are valid UTF-8, composed first on macOS, which hands names over decomposed. False for a POSIX
// name in no known encoding, whose bytes are all there is. What the programs write of a name
// follows from this (page_name_encodings).
bool name_as_text(const std::string& name, std::string* text);

// Appends the Shift-JIS (code page 932) form of valid UTF-8 to `out`; false, leaving `out` as it
// was, when any character has none of its own. No best fit: a character counts only when it
// converts back to itself, so "é" never becomes "e" nor "¥" a backslash. Safe on several threads
// at once (the catalogue's readers of pages call it).
bool shift_jis_form(std::string_view utf8, std::string& out);

// The name with its letters folded, so that two names the program takes for the same one are equal:
// on Windows every letter as NTFS folds it (to upper case, by the system's own table); on POSIX
// the ASCII letters, to lower case, as the home platform folds the bytes a POSIX name shares with
// its names. Every other character stays as it is.
std::string folded_name(std::string_view name);

// True when a name of one entry (no folder before it) is not longer than the system allows: 255
// bytes on POSIX, 255 UTF-16 units on Windows.
bool name_fits(std::string_view name);

// --- Folders ---

// The names of every entry of a folder ("." for the one the run works in, or a subfolder such as
// "htm"), files and folders alike, as the system holds them, in the order the system lists them.
// `short_names`, when given, gets the other names the system also finds entries by: on Windows
// the short 8.3 names of those that have one besides their own; none on POSIX. False when the
// folder cannot be listed (there is none, it may not be read, or it is "." and the folder given as
// the argument could not be entered); the names listed before a read error are kept.
bool list_folder(const std::string& folder, std::vector<std::string>* names,
                 std::vector<std::string>* short_names = nullptr, int* error_number = nullptr);

// What an entry of a folder is, as its listing tells without following a link: a folder; a link
// (a symbolic link; on Windows also a junction or a mount point), whatever it leads to; anything
// else, a file among them. A Windows reparse point that is no link (a cloud drive's placeholder)
// is the file or the folder it is.
enum class folder_entry { other, folder, link };

// list_folder's names of the folder, with what each entry is in `kinds`, at the same places. On
// POSIX from the listing's own entry types, or the entry itself (not what a link leads to) where
// the file system does not give them; on Windows from the find data's attributes. False as
// list_folder is.
bool list_folder_kinds(const std::string& folder, std::vector<std::string>* names,
                       std::vector<folder_entry>* kinds, int* error_number = nullptr);

// True on Windows, where the order list_folder gives is the system's own (NTFS's, on NTFS) and the
// run keeps it. False on POSIX, where the order is the file system's accident, and the run sorts
// names in NTFS's order instead (text/name_order.h) wherever the order is its own to choose.
bool lists_in_home_order();

// Creates a folder unless there is one of that name already; false when there is none afterwards
// (EEXIST, ERROR_ALREADY_EXISTS: a file has the name).
bool make_folder(const std::string& name, int* error_number = nullptr);

// --- Files written ---

enum class create_outcome { created, name_taken, failed };

// Creates the file `name` for writing, in binary mode, never replacing an entry already there:
// name_taken when there is one (a file or a folder), failed on any other error.
create_outcome create_new_file(const std::string& name, std::FILE** file,
                               int* error_number = nullptr);

// Creates the file `name` holding `bytes`, never replacing an entry already there, so that no one
// ever finds it in part: a write that fails (a full disk, a file-size limit) leaves nothing behind,
// and neither does an interrupt. On Linux the bytes go into an unnamed file (O_TMPFILE), which a
// link that never replaces then names, so even SIGKILL leaves nothing. Where there are no unnamed
// files (no O_TMPFILE or no /proc, and macOS) the file is created under its name, which an
// interrupt finds marked for removal from the create on, and removed again on a failed write. On
// Windows it is created under its name marked for deletion, written, and unmarked once whole, in
// one deferred-interrupt section, which an interrupt waits for: a process killed outright meanwhile
// has the file removed with its handle by the system. Only a kill between the create and its mark,
// or SIGKILL on macOS, can leave a part of it, or an empty file, under its name.
create_outcome create_atomically(const std::string& name, std::string_view bytes,
                                 int* error_number = nullptr);

// Puts the file `from` in the place of `to` in one step, replacing the file `to` if there is one:
// a reader finds either the old file or the new one, whole. The new file's bytes reach the disk
// before its name does, so a power cut cannot leave an empty file in the old one's place. False,
// with both as they were, on failure (`to` a folder, no permission).
bool replace_file(const std::string& from, const std::string& to, int* error_number = nullptr);

// Removes the file (never a folder); false when it cannot be removed.
bool remove_file(const std::string& name);

// Cuts the file back to its first `size` bytes; false on failure.
bool cut_file(std::FILE* file, std::uint64_t size);

// A stream's file as the system's own calls reach it: its descriptor on POSIX, its handle on
// Windows, or -1 when it has none. Taken on the main thread, for append_at_size in an interrupt's
// handler, which may call no C runtime function.
std::intptr_t system_file(std::FILE* file);

// Appends `bytes` to the file when it is `size` bytes long, and cuts it back to `size` when they
// cannot all be written; does nothing when the file is longer or shorter. System calls only, so it
// is safe in a signal handler and on the console's handler thread.
void append_at_size(std::intptr_t file, std::uint64_t size, std::string_view bytes);

// --- Randomness ---

// Fills the `size` bytes at `buffer` from the system's source of randomness, which nothing outside
// the process can foresee (getrandom on Linux, getentropy on other POSIX systems, the C runtime's
// rand_s on Windows, RtlGenRandom underneath). False when the system gives none.
bool random_bytes(void* buffer, std::size_t size);

// --- Files read ---

// Opens a file for reading and learns its size from the open file: a descriptor, or -1. Fails for
// anything that is not a regular file: a folder whose name ends in ".htm" (EISDIR on POSIX, where
// it opens; Windows refuses to open it, ERROR_ACCESS_DENIED), or on POSIX a FIFO, which the open
// does not wait for (EINVAL). A file is read through the descriptor itself, straight into the
// caller's buffer, with no stream's buffering or system calls in between.
int open_for_reading(const std::string& name, std::uint64_t* size, int* error_number = nullptr);

// Reads up to `size` bytes of the file into `buffer` and sets `got` to the count, which is smaller
// when the file shrank since its size was taken; false on a read error. The same on every system
// (platform.cc), through read_some.
bool read_file(int file, char* buffer, std::uint64_t size, std::uint64_t* got,
               int* error_number = nullptr);

// One read of the system's at the file's position, of at most `size` bytes (at most 1 GiB): the
// count, 0 at the file's end, -1 on a read error.
std::int64_t read_some(int file, char* buffer, std::uint64_t size, int* error_number = nullptr);

// Makes the file's next read begin `offset` bytes from its start, to read part of it again; false
// on failure.
bool seek_file(int file, std::uint64_t offset);

void close_file(int file);

// When the file open as `file` was last written, in milliseconds since the epoch (UTC); false when
// the system cannot tell.
bool file_modified(int file, std::int64_t* milliseconds);

// --- Interrupts and threads ---

// Lets up to `threads` worker threads allocate memory at once, each from an allocator arena of its
// own, where init_process keeps every thread on one (with glibc; other allocators need nothing):
// for work that allocates all the time on several threads, as the catalogue's readers of pages do,
// which one arena's lock would put in single file. Each arena reserves address space of its own,
// 64 MiB at a time on 64-bit systems, which a run under an address-space limit then has less of.
// Called on the main thread before the workers start.
void allow_thread_arenas(unsigned threads);

// True when the process runs under a limit of its address space or of its data (RLIMIT_AS,
// RLIMIT_DATA on POSIX), which worker threads' stacks and allocator arenas count against even
// while they wait: work that could go on workers then stays on the main thread, so that a run
// stops for want of memory where it would on one thread, and only there. False on Windows, whose
// job limits count memory committed, not address space reserved.
bool memory_limited();

// Called first on every thread but the main one. On POSIX it blocks every signal sent to the
// process on the thread (a fault's own signals excepted), so that an interrupt is always taken by
// the main thread, which is the one that knows what is half-done; on Windows, where the console's
// interrupts come on a thread of their own, it does nothing.
void keep_interrupts_off_this_thread();

// A deferred-interrupt section: main-thread file work that an interrupt must not cut in two. An
// interrupt that comes meanwhile waits until the section is released, and then does what
// init_process says: on POSIX
// the signal is noted and acted on at the release; on Windows the console's handler thread waits
// and the main thread ends the process at the release, and once an interrupt has come the main
// thread waits at the next section's start for the handler to end it. Sections nest; only the main
// thread holds them. Outside a section an interrupt acts at once.
void hold_interrupts();
void release_interrupts();

#endif  // MORIVANE_PLATFORM_PLATFORM_H_
