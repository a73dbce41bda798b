// The processing log's records. The name comes in the log form the platform layer made of it.
#include "conversion/output_formats.h"

#include <string_view>

#include "common/text_output.h"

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
