// The platform layer: everything that differs between POSIX and Windows. One implementation file
// per platform (platform-posix.cc, platform-win32.cc); the rest of the tool calls only this.
// Names are byte strings in the system's code page and are never converted.
#ifndef MORIVANE_PLATFORM_PLATFORM_H_
#define MORIVANE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Called first thing in main. On POSIX it opens /dev/null on any of descriptors 0, 1 and 2 that
// is closed (a launcher or cron may start the tool so), because the next file the tool opened would
// take that number and a console message would land in it; and it ignores SIGPIPE, so that a
// reader of standard output that goes away early cannot end the run.
void init_process();

// Prepares standard output and standard error: stops the C runtime from translating newlines (the
// tool writes its own CR LF, so that every platform writes the same bytes), and learns for each of
// the two whether it is a console that shows text in another encoding than Shift-JIS, for
// write_console. Tells whether standard output is a console.
bool init_console();

// Writes a console text, Shift-JIS with its CR LF already in place, to standard output or standard
// error (`stream`). A console that shows another encoding gets the text converted to it; a
// Shift-JIS console and every redirected stream get the bytes as they are. False when the stream
// reports an error.
bool write_console(std::FILE* stream, std::string_view text);

// The entries of the current directory that match "*.htm", taken as one snapshot when called, in
// the order the platform's search yields them. A run calls it once.
std::vector<std::string> find_pages();

// True when a directory entry (file or directory) of this name exists, as the platform's search
// matches a plain name.
bool name_exists(const std::string& name);

enum class create_outcome { created, name_taken, failed };

// Creates a new file for writing in binary mode, never replacing an existing one.
create_outcome create_new_file(const std::string& name, std::FILE** file);

// Opens a page for binary reading and learns its size. Fails for anything that is not a regular
// file, such as a directory whose name matches the page pattern.
std::FILE* open_page(const std::string& name, std::uint64_t* size);

// Opens an existing or new file for appending in binary mode and learns its size.
std::FILE* open_for_append(const std::string& name, std::uint64_t* size);

// Cuts the file back to its first `size` bytes; false on failure.
bool cut_file(std::FILE* file, std::uint64_t size);

void sleep_ms(unsigned milliseconds);

#endif  // MORIVANE_PLATFORM_PLATFORM_H_
