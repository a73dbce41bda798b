// The two output formats. Every character escaped here is ASCII below 0x40, so byte-wise
// replacement never touches the trail byte of a Shift-JIS character.
#include "conversion/output_formats.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "conversion/conversion_texts.h"
#include "conversion/text_output.h"

std::string href_escape(const std::string& page_name) {
  std::string out;
  out.reserve(page_name.size());
  for (const char c : page_name) {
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
      case '%':
        out += "%25";
        break;
      case '#':
        out += "%23";
        break;
      case '?':
        out += "%3F";
        break;
      default: {
        // A control byte (a line break in a POSIX name, say) would split the link or the row.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          char escape[4];
          std::snprintf(escape, sizeof escape, "%%%02X", byte);
          out += escape;
        } else {
          out += c;
        }
      }
    }
  }
  return out;
}

std::string format_row(const std::string& page_name, const scan_result& result) {
  const std::string href = href_escape(page_name);
  // The first line is written up to its first zero byte, as %s would write it: a zero inside the
  // page cuts it short. The row is joined piece by piece around the template's four %s rather
  // than through printf, which costs more than the scan of a whole thread page.
  const std::string_view values[] = {
      href,
      std::string_view(result.image_name, strnlen(result.image_name, sizeof result.image_name)),
      href,
      std::string_view(result.first_line, strnlen(result.first_line, sizeof result.first_line))};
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
  if (page_name.find_first_of(",\"\r\n") == std::string::npos) return page_name;
  std::string out = "\"";
  for (const char c : page_name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string format_flags(const scan_result& result) {
  return format_text(",%d,%d\n", result.image_found, result.line_found);
}
