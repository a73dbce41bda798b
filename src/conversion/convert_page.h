// The conversion of one page: read it (unless read ahead), scan it, write its row file and its log
// record.
#ifndef MORIVANE_CONVERSION_CONVERT_PAGE_H_
#define MORIVANE_CONVERSION_CONVERT_PAGE_H_

#include <string>

#include "common/failure.h"
#include "conversion/read_ahead.h"
#include "conversion/run_log.h"

// The step of a page's conversion that failed, each with its own message.
enum class failed_step {
  read_page,    // the page cannot be opened or read
  write_log,    // the log cannot take the page's name, or the previous page's flags before it
  write_row,    // the row file cannot be created or written
  write_flags,  // the log cannot take the page's flags
};

struct conversion_failure {
  failed_step step = failed_step::read_page;
  failure cause;
};

// Converts the page `page_name` (the name the system holds) and appends its record to `log`, its
// flags pending until the next piece (append_pending). `turn` says whether it was read ahead or is
// to be read here. False on a failure, with `failed` set; whatever the log is owed before the
// stop (the previous page's flags, when the page cannot be opened) is written by then. The row
// file and the flags are one deferred-interrupt section (hold_interrupts): write_row and
// write_flags come back with it still held, so that an interrupt meanwhile waits for the caller's
// stop, which ends the run in the failure's message; a caller that goes on releases it.
bool convert_page(const std::string& page_name, const taken_page& turn, run_log& log,
                  conversion_failure* failed);

#endif  // MORIVANE_CONVERSION_CONVERT_PAGE_H_
