// The encodings both programs write of a page's name: in the log and the catalogue's messages, and
// in the links of a row. Which names are text is the platform's to say; the encodings are made
// here.
#ifndef MORIVANE_COMMON_NAME_ENCODINGS_H_
#define MORIVANE_COMMON_NAME_ENCODINGS_H_

#include <string>

#include "text/shift_jis_names.h"

// A name that is text: its characters in Shift-JIS or percent-encoded (text_name_encodings); any
// other name: its own bytes (byte_name_encodings). Made page by page, as each is converted, so that
// a run holds the encodings of one page at a time.
name_encodings page_name_encodings(const std::string& page);

// The encodings of a path below htm/ ("sub/x.htm"): each name on it encoded as page_name_encodings
// encodes a page's, so that a folder in no known encoding leaves its pages' names in Shift-JIS,
// joined by "/" in both forms on every system. A path without "/" is one page's name.
name_encodings path_name_encodings(const std::string& path);

#endif  // MORIVANE_COMMON_NAME_ENCODINGS_H_
