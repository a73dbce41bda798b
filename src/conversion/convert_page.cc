// The conversion of one page. The page's name goes into the log before the page is read: a stop
// inside the conversion leaves the name without flags as the log's last text, which tells which
// page the run stopped at. The row file appears only whole, before the record's flags.
//
// A UTF-8 page's first line is converted to Shift-JIS for the row. Only a line with a non-ASCII
// byte can need it (ASCII reads the same in both), so only then is the page's charset looked for.
#include "conversion/convert_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "conversion/conversion_texts.h"
#include "conversion/fatal.h"
#include "conversion/naming.h"
#include "conversion/output_formats.h"
#include "conversion/text_output.h"
#include "platform/platform.h"
#include "scanner/page_charset.h"
#include "scanner/page_scanner.h"
#include "text/shift_jis_forms.h"

void convert_page(const std::string& page_name, run_log& log) {
  // Ten kilobytes of results: static keeps them off the stack, and the run is single-threaded.
  static scan_result result;

  std::uint64_t size = 0;
  const int page = open_page(page_name, &size);
  if (page < 0) fatal_stop(k_page_not_found);

  // The name goes out as its own bytes: a line feed in it is part of the quoted name, not a line
  // end, and must not become CR LF.
  const written_name forms = page_name_forms(page_name);
  append_to_log(log, csv_field(forms.log));

  char* bytes = alloc_or_stop(size + 1);
  // A page that shrank since its size was taken is scanned as far as it was read.
  std::uint64_t got = 0;
  if (!read_page(page, bytes, size, &got)) fatal_stop(k_page_not_found);
  close_page(page);
  // The buffer's size fit a size_t, so the count does too.
  const auto length = static_cast<std::size_t>(got);
  bytes[length] = '\0';

  scan_page(bytes, length, result);

  std::string_view first_line(result.first_line,
                              strnlen(result.first_line, sizeof result.first_line));
  std::string converted_line;
  const auto non_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (std::ranges::any_of(first_line, non_ascii) && page_is_utf8(bytes, length)) {
    converted_line = utf8_line_as_shift_jis(first_line, shift_jis_form);
    first_line = converted_line;
  }

  std::string row_name = split_file_name(page_name).base + ".txt";
  store_unique_file(row_name, to_crlf(format_row(forms.link, result.image_name, first_line)),
                    k_row_failed);

  append_to_log(log, to_crlf(format_flags(result)));

  std::free(bytes);
}
