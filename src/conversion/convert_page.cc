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

#include "common/fatal.h"
#include "common/naming.h"
#include "common/page_name_forms.h"
#include "common/row_format.h"
#include "common/text_output.h"
#include "conversion/conversion_texts.h"
#include "conversion/output_formats.h"
#include "conversion/read_ahead.h"
#include "platform/platform.h"
#include "reading/page_row.h"
#include "scanner/page_scanner.h"
#include "text/page_names.h"

namespace {

// A stop before the page's name is written: the previous page's flags, pending still, go out first,
// as they would have on their own.
[[noreturn]] void stop_with_log(run_log& log, const char* message) {
  if (!log.pending.empty()) append_to_log(log, "");
  fatal_stop(message);
}

}  // namespace

void convert_page(const std::string& page_name, const page_turn& turn, run_log& log) {
  // Ten kilobytes of results: static keeps them off the stack; only the main thread gets here.
  static page_reading own;

  // The name goes out as its own bytes: a line feed in it is part of the quoted name, not a line
  // end, and must not become CR LF.
  const written_name forms = page_name_forms(page_name);
  page_access& pages = platform_pages();
  const bool read_here = turn.kind == turn_kind::read_it_yourself;
  std::uint64_t size = 0;
  int page = -1;
  if (read_here) {
    page = pages.open(page_name, &size);
    if (page < 0) stop_with_log(log, k_page_not_found);
  }
  append_to_log(log, csv_field(forms.log));
  const page_reading* reading = turn.reading;
  if (read_here) {
    char* bytes = alloc_or_stop(size + 1);
    if (!read_page(pages, page, bytes, size, own, is_archive_file_name(page_name))) {
      fatal_stop(k_page_not_found);
    }
    pages.close(page);
    std::free(bytes);
    reading = &own;
  }

  std::string row_name = split_file_name(page_name).base + ".txt";
  const std::string row = to_crlf(page_row(forms.link, *reading));
  const std::string flags = to_crlf(format_flags(reading->result));
  // The row file and its pending flags are one span: an interrupt between the two would leave
  // the row file's record without its flags.
  hold_interrupts();
  store_unique_file(row_name, row, k_row_failed);

  // The flags go out with the next page's name (or when the log is closed); an interrupt or a stop
  // before that writes them first.
  append_pending(log, flags);
  release_interrupts();
}
