// The conversion of one page: read it whole, scan it, write its row file and its log record.
#ifndef MORIVANE_CONVERSION_CONVERT_PAGE_H_
#define MORIVANE_CONVERSION_CONVERT_PAGE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Converts the page `page_name` (the name the system holds) and appends its record to the log
// `log_name`. Every failure is a fatal stop.
void convert_page(const std::string& page_name, const std::string& log_name);

// Appends `bytes` to the log, whose file ends at `log_end` before the write, and moves `log_end`
// behind them. The log must be unbuffered, so the bytes are in the file when this returns. A write
// that fails, on a full disk say, is cut back off before the run stops with the log's message, so
// the log never ends in part of a name or of the flags.
void append_to_log(std::FILE* log, std::string_view bytes, std::uint64_t& log_end);

#endif  // MORIVANE_CONVERSION_CONVERT_PAGE_H_
