// The conversion of one page: read it whole, scan it, write its row file and its log record.
#ifndef MORIVANE_CONVERSION_CONVERT_PAGE_H_
#define MORIVANE_CONVERSION_CONVERT_PAGE_H_

#include <string>

#include "conversion/run_log.h"

// Converts the page `page_name` (the name the system holds) and appends its record to `log`. Every
// failure is a fatal stop.
void convert_page(const std::string& page_name, run_log& log);

#endif  // MORIVANE_CONVERSION_CONVERT_PAGE_H_
