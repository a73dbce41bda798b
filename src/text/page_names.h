// Which names are pages, and how names compare, the same on every platform: names are bytes (on
// Windows WTF-8), and only ASCII letters take part in the case rules here.
#ifndef MORIVANE_TEXT_PAGE_NAMES_H_
#define MORIVANE_TEXT_PAGE_NAMES_H_

#include <string_view>

// True when `name` ends in `suffix` (lower-case ASCII), its letters compared without regard to
// case.
bool ends_with_folded(std::string_view name, std::string_view suffix);

// A page: a name that ends in ".htm", ".html", ".mht" or ".mhtml", in any letter case ("x.htmx"
// and "x.htm~" are not pages).
bool is_page_file_name(std::string_view name);

// A page saved as one MHTML file: a name that ends in ".mht" or ".mhtml", in any letter case. Its
// HTML is inside the archive.
bool is_archive_file_name(std::string_view name);

#endif  // MORIVANE_TEXT_PAGE_NAMES_H_
