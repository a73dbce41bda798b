// The two output formats. Every character escaped here is ASCII below 0x40, so byte-wise
// replacement never touches the trail byte of a Shift-JIS character. The name comes in the forms
// the platform layer made of it; the link form's percent-encoding is done by then.
#include "conversion/output_formats.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "conversion/conversion_texts.h"
#include "conversion/text_output.h"

std::string href_escape(std::string_view link) {
  std::string out;
  out.reserve(link.size());
  for (const char c : link) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The template's four %s, which format_row fills piece by piece: exactly four, and no other %.
constexpr bool has_four_values(const char* format) {
  int values = 0;
  for (const char* c = format; *c != '\0'; ++c) {
    if (*c != '%') continue;
    if (c[1] != 's') return false;
    ++values;
  }
  return values == 4;
}
static_assert(has_four_values(k_row_format), "the row template must hold exactly four %s");

std::string format_row(std::string_view link, std::string_view image_name,
                       std::string_view first_line) {
  const std::string href = href_escape(link);
  // The first line is written up to its first zero byte, as %s would write it: a zero inside the
  // page cuts it short. The row is joined piece by piece around the template's four %s rather
  // than through printf, which costs more than the scan of a whole thread page.
  const std::string_view values[] = {href, image_name, href,
                                     first_line.substr(0, first_line.find('\0'))};
  const std::string_view format = k_row_format;
  std::string row;
  row.reserve(format.size() + 2 * href.size() + values[1].size() + values[3].size());
  std::size_t from = 0;
  for (const std::string_view value : values) {
    const std::size_t at = format.find("%s", from);
    row.append(format.substr(from, at - from));
    row.append(value);
    from = at + 2;
  }
  row.append(format.substr(from));
  return row;
}

std::string csv_field(const std::string& page_name) {
  // A spreadsheet runs a field that begins so as a formula, and a page's name is the thread's
  // title, which anyone chooses: the single quote before it makes it text there.
  const bool formula_like =
      !page_name.empty() &&
      std::string_view("=+-@\t\r").find(page_name.front()) != std::string_view::npos;
  std::string field = formula_like ? "'" + page_name : page_name;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string format_flags(const scan_result& result) {
  return format_text(",%d,%d\n", result.image_found, result.line_found);
}
