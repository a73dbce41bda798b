// The processing log's records (the row of a row file is common/row_format.h).
#ifndef MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
#define MORIVANE_CONVERSION_OUTPUT_FORMATS_H_

#include <string>
#include <string_view>

#include "scanner/page_scanner.h"

// The page name (its log form) as the log record's first field: quoted when it holds a comma, a
// double quote, CR or LF (inner quotes doubled), as is otherwise; a single quote before a name that
// begins with = + - @, TAB or CR, which a spreadsheet would take for a formula.
std::string csv_field(const std::string& page_name);

// The end of the log record: ",image_found,line_found" and LF.
std::string format_flags(const scan_result& result);

#endif  // MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
