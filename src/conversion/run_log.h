// The run's processing log. It is created once, under a free name, before the first page, and kept
// open until the run ends: every record goes through that one handle, so no one can redirect a
// record by swapping the name during the run, and the summary names the file that holds them.
#ifndef MORIVANE_CONVERSION_RUN_LOG_H_
#define MORIVANE_CONVERSION_RUN_LOG_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/failure.h"

struct run_log {
  std::string name;
  std::FILE* file = nullptr;  // unbuffered: a piece is in the file when append_to_log returns
  std::uint64_t end = 0;      // the size of the file's whole records and names
  std::string pending;        // bytes that go out with the next piece (append_pending)
};

// Every function here is false on a failure, with `failed` set; the run then ends, with the log's
// message.

// Creates the log under the first free name of log.csv, log_0001.csv, ... and writes its header.
bool open_run_log(run_log& log, failure* failed);

// Appends `bytes` to the log. A write that fails, on a full disk say, is cut back off before it
// returns, so the log never ends in part of a name or of the flags.
bool append_to_log(run_log& log, std::string_view bytes, failure* failed);

// Appends `bytes` to the log in the same write as the next piece, where the platform can see to
// it that any stop still writes them first (common/pending_write.h); otherwise at once.
bool append_pending(run_log& log, std::string_view bytes, failure* failed);

// Writes the log's pending bytes and closes it at the end of the run.
bool close_run_log(run_log& log, failure* failed);

#endif  // MORIVANE_CONVERSION_RUN_LOG_H_
