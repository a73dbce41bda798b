// The conversion of one page: read it (unless read ahead), scan it, write its row file and its log
// record.
#ifndef MORIVANE_CONVERSION_CONVERT_PAGE_H_
#define MORIVANE_CONVERSION_CONVERT_PAGE_H_

#include <string>

#include "conversion/read_ahead.h"
#include "conversion/run_log.h"

// Converts the page `page_name` (the name the system holds) and appends its record to `log`, its
// flags pending until the next piece (append_pending). `turn` says whether it was read ahead or is
// to be read here. Every failure is a fatal stop.
void convert_page(const std::string& page_name, const page_turn& turn, run_log& log);

#endif  // MORIVANE_CONVERSION_CONVERT_PAGE_H_
