// A page's row.
#include "reading/page_row.h"

#include <cstring>

#include "common/row_format.h"
#include "platform/platform.h"
#include "text/shift_jis_names.h"

std::string page_row(std::string_view link, const page_reading& reading) {
  // The first line of a UTF-8 page goes into the row in its Shift-JIS form.
  const scan_result& result = reading.result;
  std::string_view first_line(result.first_line,
                              strnlen(result.first_line, sizeof result.first_line));
  std::string converted_line;
  if (reading.utf8_line) {
    converted_line = utf8_line_as_shift_jis(first_line, shift_jis_form);
    first_line = converted_line;
  }
  return format_row(link, result.image_name, first_line);
}
