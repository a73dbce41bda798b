// The conversion of one page. The log is opened and closed again for every page, and the page's
// name goes into it before the page is read: a stop inside the conversion leaves the name without
// flags as the log's last text, which tells which page the run stopped at. So the name must be in
// the file before the page is read, and is written unbuffered.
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

void append_to_log(std::FILE* log, std::string_view bytes, std::uint64_t& log_end) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), log) != bytes.size() || std::fflush(log) != 0) {
    // A partly written piece may be on disk: the log goes back to its last whole name or record.
    (void)cut_file(log, log_end);
    fatal_stop(k_log_open_failed);
  }
  log_end += bytes.size();
}

void convert_page(const std::string& page_name, const std::string& log_name) {
  // Ten kilobytes of results: static keeps them off the stack, and the run is single-threaded.
  static scan_result result;

  std::uint64_t size = 0;
  std::FILE* page = open_page(page_name, &size);
  if (page == nullptr) fatal_stop(k_page_not_found);

  std::uint64_t log_end = 0;
  std::FILE* log = open_for_append(log_name, &log_end);
  if (log == nullptr) fatal_stop(k_log_open_failed);
  std::setvbuf(log, nullptr, _IONBF, 0);
  // The name goes out as its own bytes: a line feed in it is part of the quoted name, not a line
  // end, and must not become CR LF.
  const written_name forms = page_name_forms(page_name);
  append_to_log(log, csv_field(forms.log), log_end);

  char* bytes = alloc_or_stop(size + 1);
  // A page that shrank since its size was taken is scanned as far as it was read.
  const std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(size), page);
  if (std::ferror(page) != 0) fatal_stop(k_page_not_found);
  std::fclose(page);
  bytes[got] = '\0';

  scan_page(bytes, got, result);

  std::string_view first_line(result.first_line,
                              strnlen(result.first_line, sizeof result.first_line));
  std::string converted_line;
  const auto non_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (std::ranges::any_of(first_line, non_ascii) && page_is_utf8(bytes, got)) {
    converted_line = utf8_line_as_shift_jis(first_line, shift_jis_form);
    first_line = converted_line;
  }

  std::string row_name = split_file_name(page_name).base + ".txt";
  std::FILE* row = create_unique_file(row_name, k_row_open_failed);
  // Flushed before it is closed: a C runtime may report a failed last write from fflush but not
  // from fclose (Wine's msvcrt does), and a row lost to a full disk must not count as written.
  const bool row_written = write_text(row, format_row(forms.link, result.image_name, first_line)) &&
                           std::fflush(row) == 0;
  if (std::fclose(row) != 0 || !row_written) fatal_stop(k_row_open_failed);

  append_to_log(log, to_crlf(format_flags(result)), log_end);
  if (std::fclose(log) != 0) fatal_stop(k_log_open_failed);

  std::free(bytes);
}
