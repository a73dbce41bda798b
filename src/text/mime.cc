// MIME decoding and the walk of an MHTML archive. Every step looks at each byte a bounded number of
// times: a part the walk passes over (a large image before the page) costs one search for the
// boundary through it, and the only copies made are the few header values it needs and the decoded
// part. A header block or a delimiter line cut by the end of the bytes given is need_more, never a
// guess, so that an answer given on a prefix stays the answer on the whole file.
#include "text/mime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "text/ascii.h"

namespace {

constexpr std::size_t k_npos = std::string_view::npos;

// RFC 5322's limit on a line, which bounds a header's name.
constexpr std::size_t k_max_line = 998;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// `cut_allowed`: the text was cut by the end of a file, so a last group of two or three
// characters, padded or not, gives the bytes it holds.
bool base64_decode_into(std::string_view encoded, std::string& out, bool cut_allowed) {
  const std::size_t start = out.size();
  out.reserve(start + encoded.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int characters = 0;
  int padding = 0;
  for (const char c : encoded) {
    if (is_space(c)) continue;
    if (c == '=') {
      if (characters == 0 || characters + ++padding > 4) {
        out.resize(start);
        return false;
      }
      continue;
    }
    const int value = base64_value(c);
    if (value < 0 || padding > 0) {
      out.resize(start);
      return false;
    }
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++characters == 4) {
      out += static_cast<char>(group >> 16);
      out += static_cast<char>((group >> 8) & 0xff);
      out += static_cast<char>(group & 0xff);
      group = 0;
      characters = 0;
    }
  }
  if (characters == 0) return true;
  const bool whole_group = characters + padding == 4 && characters >= 2;
  if (!whole_group && !(cut_allowed && characters >= 2)) {
    out.resize(start);
    return false;
  }
  group <<= 6 * (4 - characters);
  out += static_cast<char>(group >> 16);
  if (characters == 3) out += static_cast<char>((group >> 8) & 0xff);
  return true;
}

// One line of `text` from `at`: its bytes without the line end (LF, or CR LF), where the next line
// begins, and whether it has a line end (false: it runs to the end of `text`).
struct text_line {
  std::string_view bytes;
  std::size_t next;
  bool ended;
};

text_line line_at(std::string_view text, std::size_t at) {
  const std::size_t lf = text.find('\n', at);
  const bool ended = lf != k_npos;
  std::size_t end = ended ? lf : text.size();
  if (end > at && text[end - 1] == '\r') --end;
  return {text.substr(at, end - at), ended ? lf + 1 : text.size(), ended};
}

// The headers the walk uses, unfolded.
struct mime_headers {
  std::string type;      // Content-Type's type/subtype, lower case; empty when there is none
  std::string boundary;  // its parameters, unquoted
  std::string charset;
  std::string encoding;    // Content-Transfer-Encoding, lower case
  std::string location;    // Content-Location
  std::string content_id;  // Content-ID without its angle brackets
};

// Reads the parameters of a Content-Type after its type/subtype: `; name=value` with a token or a
// quoted string (backslash escapes) for the value, blanks around each piece. Stops at the first
// thing that is not a parameter.
void read_type_parameters(std::string_view rest, mime_headers& headers) {
  for (;;) {
    rest = trim_blanks(rest);
    if (rest.empty() || rest.front() != ';') return;
    rest = trim_blanks(rest.substr(1));
    const std::size_t equals = rest.find('=');
    if (equals == k_npos) return;
    const std::string_view name = trim_blanks(rest.substr(0, equals));
    rest = trim_blanks(rest.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t at = 1;
      for (; at < rest.size() && rest[at] != '"'; ++at) {
        if (rest[at] == '\\' && at + 1 < rest.size()) ++at;
        value += rest[at];
      }
      rest.remove_prefix(at < rest.size() ? at + 1 : at);
    } else {
      const std::size_t end = rest.find_first_of("; \t");
      value = rest.substr(0, end);
      rest.remove_prefix(end == k_npos ? rest.size() : end);
    }
    if (equal_folded(name, "boundary") && headers.boundary.empty()) {
      headers.boundary = std::move(value);
    } else if (equal_folded(name, "charset") && headers.charset.empty()) {
      headers.charset = std::move(value);
    }
  }
}

// Takes one unfolded header into `headers`; the first of each name counts.
void take_header(std::string_view name, std::string_view value, mime_headers& headers) {
  value = trim_blanks(value);
  if (equal_folded(name, "content-type")) {
    if (!headers.type.empty()) return;
    const std::size_t end = value.find_first_of("; \t");
    const std::string_view type = value.substr(0, end);
    headers.type.reserve(type.size());
    for (const char c : type) headers.type += lower_ascii(c);
    if (headers.type.empty()) return;
    read_type_parameters(value.substr(type.size()), headers);
  } else if (equal_folded(name, "content-transfer-encoding")) {
    if (!headers.encoding.empty()) return;
    for (const char c : value) headers.encoding += lower_ascii(c);
  } else if (equal_folded(name, "content-location")) {
    if (headers.location.empty()) headers.location = value;
  } else if (equal_folded(name, "content-id")) {
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>') {
      value = value.substr(1, value.size() - 2);
    }
    if (headers.content_id.empty()) headers.content_id = value;
  }
}

// The name of a header line, or empty when the line is none: printable ASCII other than the colon,
// then the colon.
std::string_view header_name(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == k_npos || colon == 0 || colon > k_max_line) return {};
  const std::string_view name = line.substr(0, colon);
  return std::ranges::all_of(name, is_visible_ascii) ? name : std::string_view();
}

// Whether the beginning of a line, cut by the end of the bytes given, can no longer become a header
// line however it goes on: whatever makes it fail here makes the whole line fail.
bool cut_line_fails(std::string_view line, bool after_header) {
  if (line.empty()) return false;
  if (is_blank(line.front())) return !after_header;
  const std::size_t colon = line.find(':');
  if (colon == 0) return true;
  const std::string_view name = line.substr(0, colon);
  return name.size() > k_max_line || !std::ranges::all_of(name, is_visible_ascii);
}

enum class header_block { complete, cut, invalid };

// Reads the header block at the start of `text` up to the empty line that ends it (or the end of
// `text` when `whole`); `body` is where what follows begins. Folded lines are joined: a line
// starting with a blank goes on the header before it, and for Content-Location, a URL folded
// across lines, the blanks the fold put in are dropped too. With `strict` (a message's own
// headers, which tell an archive from a page) a line that is not a header makes the block invalid;
// a part's headers pass over such lines.
header_block read_headers(std::string_view text, bool whole, bool strict, mime_headers& headers,
                          std::size_t& body) {
  std::string_view name;
  std::string value;
  bool in_header = false;
  std::size_t at = 0;
  for (;;) {
    const text_line line = line_at(text, at);
    if (!line.ended && !whole) {
      return strict && cut_line_fails(line.bytes, in_header) ? header_block::invalid
                                                             : header_block::cut;
    }
    if (line.bytes.empty()) {
      if (in_header) take_header(name, value, headers);
      body = line.next;
      return header_block::complete;
    }
    if (is_blank(line.bytes.front())) {
      if (in_header) {
        value += equal_folded(name, "content-location") ? trim_blanks(line.bytes) : line.bytes;
      } else if (strict) {
        return header_block::invalid;
      }
    } else {
      if (in_header) take_header(name, value, headers);
      name = header_name(line.bytes);
      in_header = !name.empty();
      if (!in_header && strict) return header_block::invalid;
      if (in_header) value = line.bytes.substr(name.size() + 1);
    }
    at = line.next;
  }
}

enum class delimiter_kind { none, part, close, cut };

// What the line at `at` (a line start holding "--boundary") is: a delimiter, the close delimiter
// ("--boundary--"), either with blanks after it, or none (the boundary goes on); `next` is where
// the line after it begins. Cut when the bytes given end before its line does. (A line cut inside
// the "--" of a close delimiter reads as none, which comes to the same: no delimiter follows it in
// the bytes given.)
delimiter_kind delimiter_at(std::string_view text, std::size_t at, std::size_t dash_size,
                            bool whole, std::size_t& next) {
  std::size_t p = at + dash_size;
  delimiter_kind kind = delimiter_kind::part;
  if (text.substr(p, 2) == "--") {
    kind = delimiter_kind::close;
    p += 2;
  }
  while (p < text.size() && is_blank(text[p])) ++p;
  if (p == text.size() || (text[p] == '\r' && p + 1 == text.size())) {
    if (!whole) return delimiter_kind::cut;
    next = text.size();
    return kind;
  }
  if (text[p] == '\n') {
    next = p + 1;
    return kind;
  }
  if (text[p] == '\r' && text[p + 1] == '\n') {
    next = p + 2;
    return kind;
  }
  return delimiter_kind::none;
}

struct delimiter_line {
  delimiter_kind kind;  // none: no delimiter from `from` to the end of the bytes given
  std::size_t start;    // where its line begins
  std::size_t next;     // where the line after it begins
};

delimiter_line find_delimiter(std::string_view body, std::size_t from, std::string_view dash,
                              bool whole) {
  for (std::size_t at = body.find(dash, from); at != k_npos; at = body.find(dash, at + 1)) {
    if (at != 0 && body[at - 1] != '\n') continue;
    std::size_t next = 0;
    const delimiter_kind kind = delimiter_at(body, at, dash.size(), whole, next);
    if (kind != delimiter_kind::none) return {kind, at, next};
  }
  return {delimiter_kind::none, k_npos, k_npos};
}

// A part that runs to the end of the file, less a last line that is the beginning of the close
// delimiter cut short by that end, and the line end before it.
std::string_view without_cut_delimiter(std::string_view content, std::string_view close) {
  const std::size_t lf = content.rfind('\n');
  const std::size_t start = lf == k_npos ? 0 : lf + 1;
  const std::string_view last = content.substr(start);
  if (last.empty() || last.size() >= close.size() || close.substr(0, last.size()) != last) {
    return content;
  }
  std::size_t end = start;
  if (end > 0 && content[end - 1] == '\n') --end;
  if (end > 0 && content[end - 1] == '\r') --end;
  return content.substr(0, end);
}

using part_test = bool (*)(const mime_headers& headers, std::string_view location);

// A part the walk found: its headers, its content after them and whether the content runs to the
// end of the file.
struct found_part {
  mime_headers headers;
  std::string_view content;
  bool to_end = false;
};

// The first part of the multipart `body` that `wanted` takes.
mhtml_status find_part(std::string_view body, std::string_view boundary, bool whole,
                       part_test wanted, std::string_view location, found_part& found) {
  std::string close = "--";
  close += boundary;
  close += "--";
  const std::string_view dash = std::string_view(close).substr(0, close.size() - 2);
  delimiter_line at = find_delimiter(body, 0, dash, whole);
  for (;;) {
    if (at.kind == delimiter_kind::cut) return mhtml_status::need_more;
    if (at.kind == delimiter_kind::none) {
      return whole ? mhtml_status::none : mhtml_status::need_more;
    }
    if (at.kind == delimiter_kind::close) return mhtml_status::none;
    const std::size_t begin = at.next;
    at = find_delimiter(body, begin, dash, whole);
    if (at.kind == delimiter_kind::cut || (at.kind == delimiter_kind::none && !whole)) {
      return mhtml_status::need_more;
    }
    std::string_view content;
    if (at.kind == delimiter_kind::none) {
      content = without_cut_delimiter(body.substr(begin), close);
    } else {
      // The line end before a delimiter belongs to the delimiter.
      std::size_t end = at.start;
      if (end > begin && body[end - 1] == '\n') --end;
      if (end > begin && body[end - 1] == '\r') --end;
      content = body.substr(begin, end - begin);
    }
    found.headers = mime_headers{};
    std::size_t content_body = 0;
    read_headers(content, true, false, found.headers, content_body);
    if (wanted(found.headers, location)) {
      found.content = content.substr(content_body);
      found.to_end = at.kind == delimiter_kind::none;
      return mhtml_status::found;
    }
    if (at.kind == delimiter_kind::none) return mhtml_status::none;
  }
}

bool decode_content(const found_part& found, std::string& out) {
  const std::string& encoding = found.headers.encoding;
  if (encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary") {
    out.assign(found.content);
    return true;
  }
  if (encoding == "quoted-printable") {
    quoted_printable_decode(found.content, out);
    return true;
  }
  if (encoding == "base64") return base64_decode_into(found.content, out, found.to_end);
  return false;
}

// The walk both lookups share: the message's headers, then its parts or its own body.
mhtml_status locate(std::string_view archive, bool whole, part_test wanted,
                    std::string_view location, mhtml_part& part) {
  mime_headers top;
  std::size_t body = 0;
  switch (read_headers(archive, whole, true, top, body)) {
    case header_block::cut:
      return mhtml_status::need_more;
    case header_block::invalid:
      return mhtml_status::none;
    case header_block::complete:
      break;
  }
  if (top.type.empty()) return mhtml_status::none;
  found_part found;
  if (top.type == "multipart/related") {
    if (top.boundary.empty()) return mhtml_status::none;
    const mhtml_status status =
        find_part(archive.substr(body), top.boundary, whole, wanted, location, found);
    if (status != mhtml_status::found) return status;
  } else {
    if (!wanted(top, location)) return mhtml_status::none;
    if (!whole) return mhtml_status::need_more;
    found.headers = std::move(top);
    found.content = archive.substr(body);
    found.to_end = true;
  }
  std::string bytes;
  if (!decode_content(found, bytes)) return mhtml_status::none;
  part.bytes = std::move(bytes);
  // A part without a Content-Type is plain text (RFC 2045).
  part.content_type = found.headers.type.empty() ? "text/plain" : found.headers.type;
  part.charset = found.headers.charset;
  part.location = found.headers.location;
  return mhtml_status::found;
}

bool is_html(const mime_headers& headers, std::string_view /*location*/) {
  return headers.type == "text/html";
}

bool is_at_location(const mime_headers& headers, std::string_view location) {
  if (!headers.location.empty() && headers.location == location) return true;
  return location.size() > 4 && equal_folded(location.substr(0, 4), "cid:") &&
         headers.content_id == location.substr(4);
}

}  // namespace

void quoted_printable_decode(std::string_view encoded, std::string& out) {
  out.reserve(out.size() + encoded.size());
  // Bytes of `out` up to `kept` stay at a line end; blanks after it are the line's trailing ones.
  std::size_t kept = out.size();
  const std::size_t size = encoded.size();
  std::size_t at = 0;
  while (at < size) {
    const char c = encoded[at];
    if (c == '\n' || (c == '\r' && at + 1 < size && encoded[at + 1] == '\n')) {
      out.resize(kept);
      const std::size_t length = c == '\n' ? 1 : 2;
      out.append(encoded.substr(at, length));
      kept = out.size();
      at += length;
      continue;
    }
    if (c == '=') {
      std::size_t after = at + 1;
      while (after < size && is_blank(encoded[after])) ++after;
      if (after == size) {
        at = size;  // a soft line break whose line end went with the text's end
        continue;
      }
      if (encoded[after] == '\n' ||
          (encoded[after] == '\r' && after + 1 < size && encoded[after + 1] == '\n')) {
        at = after + (encoded[after] == '\n' ? 1 : 2);
        kept = out.size();  // blanks before a soft line break are the text's own
        continue;
      }
      if (at + 2 < size && hex_value(encoded[at + 1]) >= 0 && hex_value(encoded[at + 2]) >= 0) {
        out += static_cast<char>(hex_value(encoded[at + 1]) * 16 + hex_value(encoded[at + 2]));
        kept = out.size();
        at += 3;
        continue;
      }
    }
    out += c;
    if (!is_blank(c)) kept = out.size();
    ++at;
  }
  out.resize(kept);
}

bool base64_decode(std::string_view encoded, std::string& out) {
  return base64_decode_into(encoded, out, false);
}

mhtml_status mhtml_html_part(std::string_view archive, bool whole, mhtml_part& part) {
  return locate(archive, whole, is_html, {}, part);
}

mhtml_status mhtml_part_at(std::string_view archive, bool whole, std::string_view location,
                           mhtml_part& part) {
  return locate(archive, whole, is_at_location, location, part);
}
