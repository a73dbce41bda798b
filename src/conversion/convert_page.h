// The conversion of one page: read it whole, scan it, write its row file and its log record.
#ifndef MORIVANE_CONVERSION_CONVERT_PAGE_H_
#define MORIVANE_CONVERSION_CONVERT_PAGE_H_

#include <string>

// Converts the page `page_name` and appends its record to the log `log_name`. Every failure is a
// fatal stop.
void convert_page(const std::string& page_name, const std::string& log_name);

#endif  // MORIVANE_CONVERSION_CONVERT_PAGE_H_
