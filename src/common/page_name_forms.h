// The forms both programs write of a page's name: in the log and the catalogue's messages, and in
// the links of a row. Which names are text is the platform's to say; the forms are made here.
#ifndef MORIVANE_COMMON_PAGE_NAME_FORMS_H_
#define MORIVANE_COMMON_PAGE_NAME_FORMS_H_

#include <string>

#include "text/shift_jis_forms.h"

// A name that is text: its characters in Shift-JIS or percent-encoded (text_name_forms); any
// other name: its own bytes (byte_name_forms). Made page by page, as each is converted, so that a
// run holds the forms of one page at a time.
written_name page_name_forms(const std::string& page);

#endif  // MORIVANE_COMMON_PAGE_NAME_FORMS_H_
