// Fuzz target for the row and log formats, with arbitrary page names and scan results. The name's
// link form is the one made of bytes in no known encoding (every byte from 0x80 up
// percent-encoded). The row must be the template with the four values in place; both links must
// decode back to the page name's bytes and hold no raw markup, URL delimiter, backslash or control
// byte; the log record's first field must read back as the page name with a plain CSV reader (a
// single quote before a name that starts like a formula), followed by the two flags. The link form
// of a name taken as text, where no character has a Shift-JIS form, must be that same link. The
// catalogue program must read every row morivane writes back as its page's link and image name
// (the scanner's image names: 13 digits or none), and refuse it with anything after its line end.
// Any broken check aborts, which libFuzzer reports as a crash.
//
// Input layout: one byte of flags (bit 0 image_found, bit 1 line_found), then the page name, the
// image name and the first line, separated by zero bytes (none of the three can hold one). Missing
// parts are empty. The image name is cut to 31 bytes and the first line to 10239, and the first
// line loses its CR and LF bytes, as the scanner leaves it; beyond that both are arbitrary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/row_format.h"
#include "common/text_output.h"
#include "conversion/output_formats.h"
#include "scanner/page_scanner.h"
#include "text/shift_jis_names.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "output formats: %s\n", what);
  std::abort();
}

// The next part of the input up to its zero byte (or its end); the rest moves past the zero.
std::string_view take_part(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return part;
}

// Removes `literal` from the front of `rest`; false when `rest` does not start with it.
bool consume(std::string_view& rest, std::string_view literal) {
  if (rest.substr(0, literal.size()) != literal) return false;
  rest.remove_prefix(literal.size());
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes an href's path as a browser reads it inside a double-quoted attribute: the four entities,
// then %XX. Fails on any byte that would end or break the link where it stands: a raw markup
// character, a URL delimiter, a control byte, or an & or % that starts no valid escape.
bool decode_href(std::string_view href, std::string& name) {
  static constexpr struct {
    std::string_view entity;
    char byte;
  } k_entities[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
  name.clear();
  while (!href.empty()) {
    const auto byte = static_cast<unsigned char>(href.front());
    if (byte < 0x20 || byte == 0x7f) return false;
    if (std::string_view("<>\"#?\\").find(href.front()) != std::string_view::npos) return false;
    if (byte == '&') {
      bool known = false;
      for (const auto& e : k_entities) {
        if (consume(href, e.entity)) {
          name += e.byte;
          known = true;
          break;
        }
      }
      if (!known) return false;
    } else if (byte == '%') {
      if (href.size() < 3 || hex_value(href[1]) < 0 || hex_value(href[2]) < 0) return false;
      name += static_cast<char>(hex_value(href[1]) * 16 + hex_value(href[2]));
      href.remove_prefix(3);
    } else {
      name += href.front();
      href.remove_prefix(1);
    }
  }
  return true;
}

// Reads the first field of a CSV record: a quoted field runs to its closing quote, a doubled quote
// inside standing for one; an unquoted field runs to the first comma or line end and holds no
// quote. Fails on a malformed field; `rest` keeps what follows it.
bool read_csv_field(std::string_view& rest, std::string& field) {
  field.clear();
  if (!consume(rest, "\"")) {
    const std::size_t end = rest.find_first_of(",\r\n");
    field = rest.substr(0, end);
    rest.remove_prefix(field.size());
    return field.find('"') == std::string::npos;
  }
  while (!rest.empty()) {
    if (consume(rest, "\"\"")) {
      field += '"';
    } else if (consume(rest, "\"")) {
      return true;
    } else {
      field += rest.front();
      rest.remove_prefix(1);
    }
  }
  return false;  // no closing quote
}

// Takes the link from the front of `row` up to the quote that closes the attribute.
std::string_view take_href(std::string_view& row) {
  const std::size_t end = row.find('"');
  const std::string_view href = row.substr(0, end);
  row.remove_prefix(href.size());
  return href;
}

void check_row(const std::string& name, const scan_result& result) {
  const std::string link = byte_name_encodings(name).link;
  const std::string row = format_row(link, result.image_name, result.first_line);
  std::string_view rest = row;
  std::string decoded;

  check(consume(rest, "<tr valign=\"middle\"><td align=\"center\" height=\"64\"><a href=\"./htm/"),
        "row does not start with the template");
  check(decode_href(take_href(rest), decoded), "thumbnail link holds a raw or broken byte");
  check(decoded == name, "thumbnail link does not decode to the page name");
  check(consume(rest, std::string("\"><img src=\"./cat/") + result.image_name +
                          "c.jpg\" border=0></a></td><td>\x81\x40<a href=\"./htm/"),
        "image name or template text wrong between the links");
  check(decode_href(take_href(rest), decoded), "text link holds a raw or broken byte");
  check(decoded == name, "text link does not decode to the page name");
  check(consume(rest, std::string("\">") + result.first_line + "</a></td></tr>\n"),
        "first line or template end wrong");
  check(rest.empty(), "bytes after the row's line end");

  const std::string_view image = result.image_name;
  const bool scanner_image =
      image.empty() ||
      (image.size() == 13 && image.find_first_not_of("0123456789") == std::string_view::npos);
  if (!scanner_image) return;
  const std::string file = to_crlf(row);
  row_fields fields{};
  check(parse_row(file, &fields), "the catalogue refuses a row morivane writes");
  check(fields.href == href_escape(link), "the catalogue reads another link from the row");
  check(fields.image_name == image, "the catalogue reads another image name from the row");
  check(!parse_row(file + file, &fields), "the catalogue takes two rows for one");
}

void check_log_record(const std::string& name, const scan_result& result) {
  const std::string record = csv_field(name) + format_flags(result);
  std::string_view rest = record;
  std::string field;
  check(read_csv_field(rest, field), "log field is not valid CSV");
  // A name a spreadsheet would take for a formula reads back with a single quote before it.
  const bool formula_like =
      !name.empty() && std::string_view("=+-@\t\r").find(name.front()) != std::string_view::npos;
  check(field == (formula_like ? "'" + name : name),
        "log field does not read back as the page name");
  const std::string flags = {',', static_cast<char>('0' + result.image_found), ',',
                             static_cast<char>('0' + result.line_found), '\n'};
  check(rest == flags, "log record does not end in the two flags and a line end");
}

bool never_converts(std::string_view /*utf8*/, std::string& /*out*/) { return false; }

void check_text_link(const std::string& name) {
  check(text_name_encodings(name, never_converts).link == byte_name_encodings(name).link,
        "a text name without Shift-JIS forms links otherwise than its bytes");
}

scan_result g_result;  // ten kilobytes: kept off the stack

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  if (rest.empty()) return 0;
  const auto flags = static_cast<unsigned char>(rest.front());
  rest.remove_prefix(1);
  const std::string name(take_part(rest));
  const std::string_view image = take_part(rest).substr(0, sizeof g_result.image_name - 1);
  const std::string_view line = take_part(rest).substr(0, k_first_line_limit);

  g_result = scan_result{};
  image.copy(g_result.image_name, image.size());
  std::size_t kept = 0;
  for (const char c : line) {
    if (c != '\r' && c != '\n') g_result.first_line[kept++] = c;
  }
  g_result.image_found = flags & 1;
  g_result.line_found = (flags >> 1) & 1;

  check_row(name, g_result);
  check_log_record(name, g_result);
  check_text_link(name);
  return 0;
}
