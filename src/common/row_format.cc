// The row format. Every character escaped here is ASCII below 0x40, so byte-wise replacement never
// touches the trail byte of a Shift-JIS character. The values between the pieces hold none of the
// characters that begin the pieces after them (a link has its quotes escaped, an image name is
// digits; only the first line is free, and it is last), which is what lets a row be read back.
#include "common/row_format.h"

#include <array>
#include <string>

#include "common/common_texts.h"
#include "text/ascii.h"

namespace {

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

// The template's five fixed pieces around its four %s, as morivane writes them (LF line end: the
// last piece's one LF, the row's end).
const std::array<std::string_view, 5>& pieces() {
  static const std::array<std::string_view, 5> cut = [] {
    const std::string_view format = k_row_format;
    std::array<std::string_view, 5> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t at = format.find("%s", from);
      parts[i] = format.substr(from, at - from);
      from = at + 2;
    }
    parts[4] = format.substr(from);
    return parts;
  }();
  return cut;
}

}  // namespace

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

std::string format_row(std::string_view link, std::string_view image_name,
                       std::string_view first_line) {
  const std::string href = href_escape(link);
  // The first line is written up to its first zero byte, as %s would write it: a zero inside the
  // page cuts it short. The row is joined piece by piece rather than through printf, which costs
  // more than the scan of a whole thread page.
  const std::string_view values[] = {href, image_name, href,
                                     first_line.substr(0, first_line.find('\0'))};
  std::string row;
  row.reserve(std::string_view(k_row_format).size() + 2 * href.size() + values[1].size() +
              values[3].size());
  const std::array<std::string_view, 5>& piece = pieces();
  for (std::size_t i = 0; i < 4; ++i) {
    row.append(piece[i]);
    row.append(values[i]);
  }
  row.append(piece[4]);
  return row;
}

bool parse_row(std::string_view bytes, row_fields* fields) {
  // In a file the row's LF is CR LF.
  static const std::string k_file_end =
      std::string(pieces()[4].substr(0, pieces()[4].size() - 1)) + "\r\n";
  std::array<std::string_view, 5> piece = pieces();
  piece[4] = k_file_end;
  if (!bytes.starts_with(piece[0]) || !bytes.ends_with(piece[4])) return false;
  std::string_view rest = bytes.substr(piece[0].size());
  const std::size_t href_end = rest.find(piece[1]);
  if (href_end == std::string_view::npos) return false;
  const std::string_view href = rest.substr(0, href_end);
  rest.remove_prefix(href_end + piece[1].size());
  const std::size_t image_end = rest.find(piece[2]);
  if (image_end == std::string_view::npos) return false;
  const std::string_view image = rest.substr(0, image_end);
  rest.remove_prefix(image_end + piece[2].size());
  if (!rest.starts_with(href) || !rest.substr(href.size()).starts_with(piece[3])) return false;
  rest.remove_prefix(href.size() + piece[3].size());
  if (rest.size() < piece[4].size()) return false;
  const std::string_view line = rest.substr(0, rest.size() - piece[4].size());
  if (href.find('"') != std::string_view::npos) return false;
  if (!(image.empty() || (image.size() == 13 && all_digits(image)))) return false;
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  *fields = {.href = href, .image_name = image, .first_line = line};
  return true;
}
