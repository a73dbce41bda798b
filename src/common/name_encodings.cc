// The encodings written of a page's name, on top of the platform's word on whether the name is
// text.
#include "common/name_encodings.h"

#include "platform/platform.h"

name_encodings page_name_encodings(const std::string& page) {
  std::string text;
  return name_as_text(page, &text) ? text_name_encodings(text, shift_jis_form)
                                   : byte_name_encodings(page);
}

name_encodings path_name_encodings(const std::string& path) {
  if (path.find('/') == std::string::npos) return page_name_encodings(path);
  name_encodings joined;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    const name_encodings name = page_name_encodings(path.substr(from, slash - from));
    joined.log += name.log;
    joined.link += name.link;
    if (slash == std::string::npos) return joined;
    joined.log += '/';
    joined.link += '/';
    from = slash + 1;
  }
}
