// A page's row, from its reading: what morivane writes into the page's row file and what the
// catalogue makes for a page that has none.
#ifndef MORIVANE_READING_PAGE_ROW_H_
#define MORIVANE_READING_PAGE_ROW_H_

#include <string>
#include <string_view>

#include "reading/read_page.h"

// The row of a page from its reading, LF-terminated: `link` is the page name's link form
// (page_name_encodings), the first line of a UTF-8 page in its Shift-JIS form.
std::string page_row(std::string_view link, const page_reading& reading);

#endif  // MORIVANE_READING_PAGE_ROW_H_
