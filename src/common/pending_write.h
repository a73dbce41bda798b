// A pending write: bytes for the end of a file, written later, joined to the next piece, but
// appended by any stop before the process ends (a fatal stop through finish_pending_write, an
// interrupt through the platform, which init_process gives finish_pending_write to), provided the
// file is still as long as it was when they were set. This is how the log's flags of one page go
// out in the same write as the next page's name, one system call a page fewer, while an interrupt
// still finds the log ending in its last page's whole record. One write can be pending at a time.
#ifndef MORIVANE_COMMON_PENDING_WRITE_H_
#define MORIVANE_COMMON_PENDING_WRITE_H_

#include <cstdint>
#include <cstdio>
#include <string_view>

// Makes `bytes` the pending write for `file`, which is `size` bytes long. False when no write can
// be pending (bytes longer than a few dozen, a file the system cannot reach): the caller then
// writes them at once.
bool set_pending_write(std::FILE* file, std::uint64_t size, std::string_view bytes);

// The pending bytes went out with the caller's own write, or are to be forgotten before it cuts
// the file back.
void drop_pending_write();

// Appends the pending bytes now, if any, unless the file has grown since (they went out with the
// next piece); cut back off again when they cannot all be written. Whoever calls it first writes
// them, once: the main thread at a stop, or an interrupt's handler, in which it is safe to call.
void finish_pending_write();

#endif  // MORIVANE_COMMON_PENDING_WRITE_H_
