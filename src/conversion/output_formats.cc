// The two output formats. Every character escaped here is ASCII below 0x40, so byte-wise
// replacement never touches the trail byte of a Shift-JIS character.
#include "conversion/output_formats.h"

#include <cstdio>
#include <cstring>

#include "conversion/conversion_texts.h"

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
      default:
        out += c;
    }
  }
  return out;
}

std::string format_row(const std::string& page_name, const scan_result& result) {
  const std::string href = href_escape(page_name);
  // The first line is written up to its first zero byte: a zero inside the page cuts it short.
  const char* args[] = {href.c_str(), result.image_name, href.c_str(), result.first_line};
  const int length = std::snprintf(nullptr, 0, k_row_format, args[0], args[1], args[2], args[3]);
  std::string row(static_cast<std::size_t>(length), '\0');
  std::snprintf(row.data(), row.size() + 1, k_row_format, args[0], args[1], args[2], args[3]);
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
  char flags[32];
  std::snprintf(flags, sizeof flags, ",%d,%d\n", result.image_found, result.line_found);
  return flags;
}
