// The conversion of one page. The page's name goes into the log once the page is open, before it
// is read: a stop inside the conversion leaves the name without flags as the log's last text,
// which tells which page the run stopped at. The row file appears only whole, before the record's
// flags. A page read ahead was open and read already; its turn only writes.
//
// A UTF-8 page's first line is converted to Shift-JIS for the row. A page saved as one MHTML file
// (.mht, .mhtml) is scanned in its HTML part; its row links the archive itself, which browsers
// open.
#include "conversion/convert_page.h"

#include <cstdlib>
#include <memory>

#include "common/fatal.h"
#include "common/name_encodings.h"
#include "common/naming.h"
#include "common/row_format.h"
#include "common/text_output.h"
#include "conversion/output_formats.h"
#include "conversion/read_ahead.h"
#include "platform/platform.h"
#include "reading/page_row.h"
#include "scanner/page_scanner.h"
#include "text/page_names.h"

bool convert_page(const std::string& page_name, const taken_page& turn, run_log& log,
                  conversion_failure* failed) {
  // The name goes out as its own bytes: a line feed in it is part of the quoted name, not a line
  // end, and must not become CR LF.
  const name_encodings encodings = page_name_encodings(page_name);
  page_access& pages = platform_pages();
  const bool read_here = turn.kind == page_source::read_now;
  std::uint64_t size = 0;
  int page = -1;
  if (read_here) {
    int error_number = 0;
    page = pages.open(page_name, &size, &error_number);
    if (page < 0) {
      // The stop comes before the page's name is written: the previous page's flags, pending
      // still, go out first, as they would have on their own.
      failed->step = failed_step::write_log;
      if (!log.pending.empty() && !append_to_log(log, "", &failed->cause)) return false;
      *failed = {failed_step::read_page, {"open_for_reading", error_number, page_name}};
      return false;
    }
  }
  if (!append_to_log(log, csv_field(encodings.log), &failed->cause)) {
    failed->step = failed_step::write_log;
    if (page >= 0) pages.close(page);
    return false;
  }
  const page_reading* reading = turn.reading;
  // Ten kilobytes of results, kept off the stack.
  std::unique_ptr<page_reading> own;
  if (read_here) {
    own = std::make_unique<page_reading>();
    const bool archive = is_archive_file_name(page_name);
    char* bytes = alloc_or_stop(page_buffer_bytes(size, archive));
    int error_number = 0;
    const bool read = read_page(pages, page, bytes, size, *own, archive, &error_number);
    pages.close(page);
    std::free(bytes);
    if (!read) {
      *failed = {failed_step::read_page, {"read_page", error_number, page_name}};
      return false;
    }
    reading = own.get();
  }

  std::string row_name = split_file_name(page_name).base + ".txt";
  const std::string row = to_crlf(page_row(encodings.link, *reading));
  const std::string flags = to_crlf(format_flags(reading->result));
  // The row file and its pending flags are one deferred-interrupt section: an interrupt between the
  // two would leave the row file's record without its flags.
  hold_interrupts();
  if (!store_unique_file(row_name, row, &failed->cause)) {
    failed->step = failed_step::write_row;
    return false;
  }

  // The flags go out with the next page's name (or when the log is closed); an interrupt or a stop
  // before that writes them first.
  if (!append_pending(log, flags, &failed->cause)) {
    failed->step = failed_step::write_flags;
    return false;
  }
  release_interrupts();
  return true;
}
