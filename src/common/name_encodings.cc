// The encodings written of a page's name, on top of the platform's word on whether the name is
// text.
#include "common/name_encodings.h"

#include "platform/platform.h"

name_encodings page_name_encodings(const std::string& page) {
  std::string text;
  return name_as_text(page, &text) ? text_name_encodings(text, shift_jis_form)
                                   : byte_name_encodings(page);
}
