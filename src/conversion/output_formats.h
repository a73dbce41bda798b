// The two output formats: the HTML table row of a row file and the records of the processing log.
#ifndef MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
#define MORIVANE_CONVERSION_OUTPUT_FORMATS_H_

#include <string>
#include <string_view>

#include "scanner/page_scanner.h"

// A link's path (the page name's link form, percent-encoded already) as it may stand inside a
// double-quoted href: the markup characters & " < > become entities; every other byte stays.
std::string href_escape(std::string_view link);

// The row file's one line, LF-terminated, from the page name's link form, the image name and the
// first line (written up to its first zero byte).
std::string format_row(std::string_view link, std::string_view image_name,
                       std::string_view first_line);

// The page name (its log form) as the log record's first field: quoted when it holds a comma, a
// double quote, CR or LF (inner quotes doubled), as is otherwise; a single quote before a name that
// begins with = + - @, TAB or CR, which a spreadsheet would take for a formula.
std::string csv_field(const std::string& page_name);

// The end of the log record: ",image_found,line_found" and LF.
std::string format_flags(const scan_result& result);

#endif  // MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
