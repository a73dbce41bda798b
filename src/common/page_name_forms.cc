// The written forms of a page's name, on top of the platform's word on whether the name is text.
#include "common/page_name_forms.h"

#include "platform/platform.h"

written_name page_name_forms(const std::string& page) {
  std::string text;
  return name_as_text(page, &text) ? text_name_forms(text, shift_jis_form) : byte_name_forms(page);
}
