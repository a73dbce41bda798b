// The row a row file holds: written by morivane for every page, read back by the catalogue. Both
// go by the one template (k_row_format) and its five fixed pieces around the four values, so the
// two programs cannot drift apart.
#ifndef MORIVANE_COMMON_ROW_FORMAT_H_
#define MORIVANE_COMMON_ROW_FORMAT_H_

#include <string>
#include <string_view>

// A link's path (the page name's link form, percent-encoded already) as it may stand inside a
// double-quoted href: the markup characters & " < > become entities; every other byte stays.
std::string href_escape(std::string_view link);

// The row file's one line, LF-terminated, from the page name's link form, the image name and the
// first line (written up to its first zero byte).
std::string format_row(std::string_view link, std::string_view image_name,
                       std::string_view first_line);

struct row_fields {
  std::string_view href;        // the page's link as the row writes it, in both its links
  std::string_view image_name;  // 13 digits, or empty
  std::string_view first_line;  // the first line as the row holds it, markup and all
};

// True when `bytes` are one row exactly as morivane writes it to a file (CR LF at its end, nothing
// after it), and then its fields, which point into `bytes`.
bool parse_row(std::string_view bytes, row_fields* fields);

#endif  // MORIVANE_COMMON_ROW_FORMAT_H_
