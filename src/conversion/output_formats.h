// The two output formats: the HTML table row of a row file and the records of the processing log.
#ifndef MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
#define MORIVANE_CONVERSION_OUTPUT_FORMATS_H_

#include <string>

#include "scanner/page_scanner.h"

// The page name as it may stand inside a double-quoted href: markup characters become entities, and
// the URL delimiters % # ? and every control byte (0x00 to 0x1F, 0x7F) are percent-encoded; every
// other byte stays.
std::string href_escape(const std::string& page_name);

// The row file's one line, LF-terminated.
std::string format_row(const std::string& page_name, const scan_result& result);

// The page name as the log record's first field: quoted when it holds a comma, a double quote, CR
// or LF (inner quotes doubled), as is otherwise.
std::string csv_field(const std::string& page_name);

// The end of the log record: ",image_found,line_found" and LF.
std::string format_flags(const scan_result& result);

#endif  // MORIVANE_CONVERSION_OUTPUT_FORMATS_H_
