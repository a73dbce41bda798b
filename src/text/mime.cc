// MIME decoding and the index of an MHTML archive's parts. The walk takes the file a line at a time
// in header blocks and, in bodies, looks only for the boundary (a search for its first bytes,
// memchr at heart; inside nested multiparts, for what their boundaries begin with alike), so a part
// it passes over costs one search through it. A line that the end of
// the bytes given cuts short waits for the rest: nothing is decided on a line before its end, and
// so whatever a prefix answers is what the whole file answers. The only copies made are the few
// header values the walk needs, the line it waits on, and the body of the part it collects.
#include "text/mime.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "text/ascii.h"

namespace {

constexpr std::size_t k_npos = std::string_view::npos;

// RFC 5322's limit on a line, which bounds a header's name.
constexpr std::size_t k_max_line = 998;

// The most multiparts the walk is inside at once, the message's own among them. Each line start in
// a body is compared with the boundary of every multipart the walk is inside, so this bounds what
// a line costs however deep an archive nests; saved pages and mail nest two or three deep (mixed,
// related, alternative), and a multipart deeper than this is one part, passed over whole.
constexpr std::size_t k_max_nesting = 8;

// The most bytes of a line cut short that the walk adds to a line that may be a delimiter line at
// once: such a line is told within a few bytes after the boundary.
constexpr std::size_t k_delimiter_step = 256;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

constexpr std::array<std::int8_t, 256> make_hex_values() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values['A' + i] = values['a' + i] = static_cast<std::int8_t>(10 + i);
  }
  return values;
}

constexpr std::array<std::int8_t, 256> k_hex_values = make_hex_values();

int hex_value(char c) { return k_hex_values[static_cast<unsigned char>(c)]; }

// Each byte's value in base64: 0 to 63, k_base64_space for what is skipped, k_base64_padding for
// '=', k_base64_other for any other byte.
constexpr std::uint8_t k_base64_space = 64;
constexpr std::uint8_t k_base64_padding = 65;
constexpr std::uint8_t k_base64_other = 66;

constexpr std::array<std::uint8_t, 256> make_base64_values() {
  std::array<std::uint8_t, 256> values{};
  values.fill(k_base64_other);
  for (int i = 0; i < 26; ++i) {
    values['A' + i] = static_cast<std::uint8_t>(i);
    values['a' + i] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::uint8_t>(52 + i);
  values['+'] = 62;
  values['/'] = 63;
  // The white space is_space names.
  for (const char c : {' ', '\t', '\r', '\n', '\f'}) {
    values[static_cast<unsigned char>(c)] = k_base64_space;
  }
  values['='] = k_base64_padding;
  return values;
}

constexpr std::array<std::uint8_t, 256> k_base64_values = make_base64_values();

// `ends_file`: the text runs to the end of the file, which may have cut it, so a last group of
// one to three characters, padded or not, gives the bytes it holds (one character holds none).
// `skip_other`: a byte outside the alphabet is ignored as white space is, as a part's body has it
// (RFC 2045 6.8); otherwise it refuses the text.
bool base64_decode_into(std::string_view encoded, std::string& out, bool ends_file,
                        bool skip_other) {
  const std::size_t start = out.size();
  out.reserve(start + encoded.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int characters = 0;
  int padding = 0;
  for (const char c : encoded) {
    const std::uint8_t value = k_base64_values[static_cast<unsigned char>(c)];
    if (value < k_base64_space && padding == 0) {  // a character of the alphabet
      group = (group << 6) | value;
      if (++characters == 4) {
        const char bytes[3] = {static_cast<char>(group >> 16),
                               static_cast<char>((group >> 8) & 0xff),
                               static_cast<char>(group & 0xff)};
        out.append(bytes, 3);
        group = 0;
        characters = 0;
      }
      continue;
    }
    if (value == k_base64_space || (value == k_base64_other && skip_other)) continue;
    if (value != k_base64_padding || characters == 0 || characters + ++padding > 4) {
      out.resize(start);
      return false;
    }
  }
  if (characters == 0) return true;
  const bool whole_group = characters + padding == 4 && characters >= 2;
  if (!whole_group && !ends_file) {
    out.resize(start);
    return false;
  }
  if (characters == 1) return true;
  group <<= 6 * (4 - characters);
  out += static_cast<char>(group >> 16);
  if (characters == 3) out += static_cast<char>((group >> 8) & 0xff);
  return true;
}

// Reads the parameters of a Content-Type after its type/subtype: `; name=value` with a token or a
// quoted string (backslash escapes) for the value, blanks around each piece. Stops at the first
// thing that is not a parameter. False when a parameter is broken: a name without `=` or a quoted
// string left open, as the file's end leaves a header it cuts (`text/html; ch`).
bool read_type_parameters(std::string_view rest, mime_headers& headers) {
  for (;;) {
    rest = trim_blanks(rest);
    if (rest.empty() || rest.front() != ';') return true;
    rest = trim_blanks(rest.substr(1));
    if (rest.empty()) return true;  // a `;` after the last parameter, as some mailers write
    const std::size_t equals = rest.find('=');
    if (equals == k_npos) return false;
    const std::string_view name = trim_blanks(rest.substr(0, equals));
    if (name.empty()) return false;
    rest = trim_blanks(rest.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t at = 1;
      for (; at < rest.size() && rest[at] != '"'; ++at) {
        if (rest[at] == '\\' && at + 1 < rest.size()) ++at;
        value += rest[at];
      }
      if (at == rest.size()) return false;
      rest.remove_prefix(at + 1);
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
    if (!read_type_parameters(value.substr(type.size()), headers)) {
      // A Content-Type that breaks the syntax counts as none, and so is text/plain (RFC 2045
      // 5.2): a part whose header was cut short is no page.
      headers.type = "text/plain";
      headers.boundary.clear();
      headers.charset.clear();
    }
  } else if (equal_folded(name, "content-transfer-encoding")) {
    if (!headers.encoding.empty()) return;
    for (const char c : value) headers.encoding += lower_ascii(c);
  } else if (equal_folded(name, "content-location")) {
    if (headers.location.empty()) headers.location = value;
  } else if (equal_folded(name, "snapshot-content-location")) {
    if (headers.snapshot_location.empty()) headers.snapshot_location = value;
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

void end_headers(mime_header_reader& reader) {
  if (reader.in_header) take_header(reader.name, reader.value, reader.headers);
  reader.in_header = false;
}

enum class header_line { more, end, invalid };

// One line of a header block, `bytes` without its line end. A line starting with a blank goes on
// the header before it, and for Content-Location and Snapshot-Content-Location, a URL folded
// across lines, the blanks the fold put in are dropped too. The empty line ends the block. With
// `strict` (a message's own headers, which tell an archive from a page) a line that is not a header
// makes the block invalid; a part's headers pass over such lines.
header_line read_header_line(mime_header_reader& reader, std::string_view bytes, bool strict) {
  if (bytes.empty()) {
    end_headers(reader);
    return header_line::end;
  }
  if (is_blank(bytes.front())) {
    if (reader.in_header) {
      const bool address = equal_folded(reader.name, "content-location") ||
                           equal_folded(reader.name, "snapshot-content-location");
      reader.value += address ? trim_blanks(bytes) : bytes;
    } else if (strict) {
      return header_line::invalid;
    }
    return header_line::more;
  }
  end_headers(reader);
  const std::string_view name = header_name(bytes);
  if (name.empty()) return strict ? header_line::invalid : header_line::more;
  reader.in_header = true;
  reader.name.assign(name);
  reader.value.assign(bytes.substr(name.size() + 1));
  return header_line::more;
}

enum class delimiter { none, open, part, close };

// What a line is that begins with `line` at a line start: a delimiter ("--boundary"), the close
// delimiter ("--boundary--"), either with blanks after it, or none (the boundary goes on, or the
// line is another). `ended`: the line ends after `line` (its line end, or the file's end, comes
// next); otherwise it may go on, and the line is open while it may still be a delimiter line.
delimiter delimiter_of(std::string_view line, std::string_view dash, bool ended) {
  if (line.size() < dash.size()) {
    return !ended && dash.substr(0, line.size()) == line ? delimiter::open : delimiter::none;
  }
  if (line.substr(0, dash.size()) != dash) return delimiter::none;
  std::size_t at = dash.size();
  delimiter kind = delimiter::part;
  if (line.substr(at, 2) == "--") {
    kind = delimiter::close;
    at += 2;
  } else if (line.size() == at + 1 && line[at] == '-') {
    return ended ? delimiter::none : delimiter::open;
  }
  while (at < line.size() && is_blank(line[at])) ++at;
  if (at == line.size() || (line[at] == '\r' && at + 1 == line.size())) {
    return ended ? kind : delimiter::open;
  }
  return delimiter::none;
}

// A delimiter line and the multipart it belongs to: its place in `mime_index::dashes`.
struct delimiter_line {
  delimiter kind = delimiter::none;
  std::size_t level = 0;
};

// What a line is among the boundaries of the multiparts the walk is inside, as delimiter_of has
// it: the innermost whose delimiter it is, or open while it may still be any one's.
delimiter_line delimiter_among(const mime_index& index, std::string_view line, bool ended) {
  delimiter_line found;
  for (std::size_t level = index.dashes.size(); level-- > 0;) {
    const delimiter kind = delimiter_of(line, index.dashes[level], ended);
    if (kind == delimiter::part || kind == delimiter::close) return {kind, level};
    if (kind == delimiter::open) found.kind = delimiter::open;
  }
  return found;
}

// What the boundaries of the multiparts the walk is inside begin with alike: the search in a body
// looks for it, and is the search for the one boundary when the walk is in one multipart.
std::string_view common_dash(const mime_index& index) {
  std::string_view common = index.dashes.front();
  for (const std::string& dash : index.dashes) {
    std::size_t same = 0;
    while (same < common.size() && same < dash.size() && common[same] == dash[same]) ++same;
    common = common.substr(0, same);
  }
  return common;
}

bool is_html(const mime_headers& headers) { return headers.type == "text/html"; }

// A part that is a multipart itself, whose parts the walk goes into.
bool is_multipart(const mime_headers& headers) {
  return headers.type.starts_with("multipart/") && !headers.boundary.empty();
}

bool is_at_location(const mime_headers& headers, std::string_view location) {
  if (!headers.location.empty() && headers.location == location) return true;
  return location.size() > 4 && equal_folded(location.substr(0, 4), "cid:") &&
         headers.content_id == location.substr(4);
}

// A part met: the lookups see whether it is the one they want, and its body is kept if so.
void add_part(mime_index& index, mime_part_span span) {
  const std::size_t at = index.parts.size();
  if (index.html_at == SIZE_MAX && is_html(span.headers)) {
    index.html_at = at;
    span.kept = true;
  }
  if (index.locating && index.located_at == SIZE_MAX &&
      is_at_location(span.headers, index.location)) {
    index.located_at = at;
    span.kept = true;
  }
  index.parts.push_back(std::move(span));
  index.collecting.clear();
  index.body_seen = 0;
  index.last_two[0] = index.last_two[1] = 0;
}

// The last part is whole, its body `end` bytes from its start.
void complete_part(mime_index& index, std::uint64_t end, bool to_end) {
  mime_part_span& span = index.parts.back();
  span.end = std::max(end, span.body);
  span.complete = true;
  span.to_end = to_end;
  if (!span.kept) return;
  const std::size_t at = index.parts.size() - 1;
  index.collecting.resize(static_cast<std::size_t>(span.end - span.body));
  (at == index.html_at ? index.html_body : index.located_body) = std::move(index.collecting);
  index.collecting = {};
}

// Body bytes passed, kept when the part's body is collected. The preamble's are passed too, and
// only tell where lines start.
void pass(mime_index& index, std::string_view bytes) {
  if (bytes.empty()) return;
  index.line_start = bytes.back() == '\n';
  if (index.stage != mime_stage::part_body && index.stage != mime_stage::single_body) return;
  if (index.parts.back().kept) index.collecting.append(bytes);
  index.body_seen += bytes.size();
  index.last_two[0] = bytes.size() >= 2 ? bytes[bytes.size() - 2] : index.last_two[1];
  index.last_two[1] = bytes.back();
}

// A header block's line held until the next told whether it was the part's last: as the last, the
// line end before the delimiter goes with the delimiter, and a CR before that goes too.
void read_held(mime_index& index, bool last) {
  if (index.held.empty()) return;
  std::string_view bytes = without_cr(index.held);
  if (last) bytes = without_cr(bytes);
  read_header_line(index.reader, bytes, false);
  index.held.clear();
}

void start_part(mime_index& index, std::uint64_t start) {
  index.stage = mime_stage::part_headers;
  index.reader = {};
  index.held.clear();
  index.line.clear();
  index.skipping_line = false;
  index.line_start = true;
  // The part gets its span once its header block is read (add_part).
  index.part_start = start;
}

// The part (or preamble) before a delimiter line at `at`, of `line`, ends there; the next part
// begins at `next`. `cut`: the line is the start of a delimiter that the file's end cut short. A
// delimiter of an outer multipart ends every multipart inside it as well.
void at_delimiter(mime_index& index, delimiter_line line, std::uint64_t at, std::uint64_t next,
                  bool cut) {
  if (index.stage == mime_stage::part_headers) {
    // The header block runs to the part's end: its last line loses the line end before the
    // delimiter.
    read_held(index, true);
    end_headers(index.reader);
    mime_part_span span;
    span.start = index.part_start;
    span.body = at;
    span.headers = std::move(index.reader.headers);
    add_part(index, std::move(span));
    complete_part(index, at, cut);
  } else if (index.stage == mime_stage::part_body) {
    // The line end before a delimiter belongs to the delimiter.
    std::uint64_t end = index.parts.back().body + index.body_seen;
    std::uint64_t seen = index.body_seen;
    if (seen > 0 && index.last_two[1] == '\n') {
      --end;
      --seen;
      if (seen > 0 && index.last_two[0] == '\r') --end;
    }
    complete_part(index, end, cut);
  }
  index.line.clear();
  if (cut || (line.kind == delimiter::close && line.level == 0)) {
    index.stage = mime_stage::ended;
    return;
  }
  if (line.kind == delimiter::close) {
    // What follows an inner multipart's close, up to its outer one's next delimiter, is passed
    // over as a preamble is.
    index.dashes.resize(line.level);
    index.stage = mime_stage::preamble;
    index.line_start = true;
    return;
  }
  index.dashes.resize(line.level + 1);
  start_part(index, next);
}

// The message's headers are read; its body begins at `body`.
void begin_body(mime_index& index, std::uint64_t body) {
  mime_headers top = std::move(index.reader.headers);
  index.reader = {};
  index.snapshot_location = top.snapshot_location;
  if (top.type.empty()) {
    index.stage = mime_stage::not_mime;
    return;
  }
  if (top.type == "multipart/related") {
    if (top.boundary.empty()) {
      index.stage = mime_stage::not_mime;
      return;
    }
    index.boundary = top.boundary;
    index.dashes.assign(1, "--" + top.boundary);
    index.stage = mime_stage::preamble;
    index.line_start = true;
    return;
  }
  index.stage = mime_stage::single_body;
  mime_part_span span;
  span.body = body;
  span.headers = std::move(top);
  add_part(index, std::move(span));
}

// The message's header block, a line at a time, from `at` in `bytes` (the file from `base`).
std::size_t feed_top_headers(mime_index& index, std::string_view bytes, std::size_t at,
                             std::uint64_t base) {
  while (at < bytes.size() && index.stage == mime_stage::top_headers) {
    const std::size_t lf = bytes.find('\n', at);
    if (lf == k_npos) {
      index.line.append(bytes.substr(at));
      return bytes.size();
    }
    index.line.append(bytes.substr(at, lf - at));
    at = lf + 1;
    const header_line read = read_header_line(index.reader, without_cr(index.line), true);
    index.line.clear();
    if (read == header_line::invalid) index.stage = mime_stage::not_mime;
    if (read == header_line::end) begin_body(index, base + at);
  }
  return at;
}

// A line of a part's header block is one that can be no header however it goes on: too long for
// a header's name before any colon, and no delimiter.
bool is_no_header_line(const mime_index& index) {
  const std::string_view line = index.line;
  return line.size() > k_max_line + 1 && !is_blank(line.front()) && header_name(line).empty() &&
         delimiter_among(index, line, false).kind == delimiter::none;
}

// A part's header block, a line at a time. Each line is a delimiter line or one of the block's,
// which is held until the next is read; the empty line ends the block.
std::size_t feed_part_headers(mime_index& index, std::string_view bytes, std::size_t at,
                              std::uint64_t base) {
  while (at < bytes.size() && index.stage == mime_stage::part_headers) {
    const std::size_t lf = bytes.find('\n', at);
    if (index.skipping_line) {
      if (lf == k_npos) return bytes.size();
      index.skipping_line = false;
      at = lf + 1;
      continue;
    }
    if (lf == k_npos) {
      index.line.append(bytes.substr(at));
      // A line that can be no header is read now, and the rest of it passed over unkept.
      if (is_no_header_line(index)) {
        read_held(index, false);
        read_header_line(index.reader, index.line, false);
        index.line.clear();
        index.skipping_line = true;
      }
      return bytes.size();
    }
    index.line.append(bytes.substr(at, lf - at));
    const std::uint64_t line_at = base + lf - index.line.size();
    at = lf + 1;
    const delimiter_line kind = delimiter_among(index, index.line, true);
    if (kind.kind != delimiter::none) {
      at_delimiter(index, kind, line_at, base + at, false);
      continue;
    }
    read_held(index, false);
    if (without_cr(index.line).empty()) {
      end_headers(index.reader);
      if (is_multipart(index.reader.headers) && index.dashes.size() < k_max_nesting) {
        // A multipart inside: its parts are met in turn as the message's are, so that the first
        // HTML part is the first depth-first.
        index.dashes.push_back("--" + index.reader.headers.boundary);
        index.reader = {};
        index.stage = mime_stage::preamble;
        index.line_start = true;
        index.line.clear();
        continue;
      }
      mime_part_span span;
      span.start = index.part_start;
      span.body = base + at;
      span.headers = std::move(index.reader.headers);
      index.stage = mime_stage::part_body;
      index.line_start = true;
      add_part(index, std::move(span));
      index.line.clear();
    } else {
      index.held.swap(index.line);
      index.line.clear();
    }
  }
  return at;
}

// The preamble or a part's body: passed (or kept) up to the next delimiter line. A line carried
// from the bytes before, which may be a delimiter line, is told first.
std::size_t feed_body(mime_index& index, std::string_view bytes, std::size_t at,
                      std::uint64_t base) {
  while (!index.line.empty()) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t stop = lf == k_npos ? bytes.size() : lf;
    const std::size_t step = std::min(stop - at, k_delimiter_step);
    index.line.append(bytes.substr(at, step));
    at += step;
    const delimiter_line kind = delimiter_among(index, index.line, at == lf);
    if (kind.kind == delimiter::open) {
      if (at == bytes.size()) return at;
      continue;
    }
    if (kind.kind == delimiter::none) {
      const std::string line = std::move(index.line);
      index.line.clear();
      pass(index, line);
      break;
    }
    const std::uint64_t line_at = base + at - index.line.size();
    at_delimiter(index, kind, line_at, base + lf + 1, false);
    return lf + 1;
  }
  const std::string_view rest = bytes.substr(at);
  const std::string_view dash = common_dash(index);
  for (std::size_t from = rest.find(dash); from != k_npos; from = rest.find(dash, from + 1)) {
    if (from == 0 ? !index.line_start : rest[from - 1] != '\n') continue;
    const std::size_t lf = rest.find('\n', from + dash.size());
    const std::string_view line = rest.substr(from, (lf == k_npos ? rest.size() : lf) - from);
    const delimiter_line kind = delimiter_among(index, line, lf != k_npos);
    if (kind.kind == delimiter::none) continue;
    pass(index, rest.substr(0, from));
    if (kind.kind == delimiter::open) {
      index.line.assign(line);
      return bytes.size();
    }
    at_delimiter(index, kind, base + at + from, base + at + lf + 1, false);
    return at + lf + 1;
  }
  // No delimiter line: the last line may yet be one, its beginning cut short here.
  const std::size_t lf = rest.rfind('\n');
  const std::size_t last = lf == k_npos ? (index.line_start ? 0 : k_npos) : lf + 1;
  if (last != k_npos && last < rest.size() &&
      delimiter_among(index, rest.substr(last), false).kind == delimiter::open) {
    pass(index, rest.substr(0, last));
    index.line.assign(rest.substr(last));
    return bytes.size();
  }
  pass(index, rest);
  return bytes.size();
}

// Whether `line`, the last of the file, is the start of a close delimiter that its end cut short.
bool is_cut_close(const mime_index& index, std::string_view line) {
  return std::ranges::any_of(index.dashes, [line](const std::string& dash) {
    const std::string close = dash + "--";
    return line.size() < close.size() && close.compare(0, line.size(), line) == 0;
  });
}

// Whether the walk can meet no part after those it has.
bool no_more_parts(const mime_index& index) {
  return index.stage == mime_stage::single_body || index.stage == mime_stage::ended ||
         index.stage == mime_stage::not_mime;
}

bool is_plain_encoding(const std::string& encoding) {
  return encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
}

// Whether a part's body decodes a line at a time and never fails: its start decoded is the start
// of it all decoded.
bool decodes_by_lines(const mime_part_span& span) {
  return is_plain_encoding(span.headers.encoding) || span.headers.encoding == "quoted-printable";
}

// Appends `body`, of a part that decodes_by_lines, decoded to `out`.
void decode_lines(const mime_part_span& span, std::string_view body, std::string& out) {
  if (is_plain_encoding(span.headers.encoding)) {
    out.append(body);
  } else {
    quoted_printable_decode(body, out);
  }
}

// Where a run of whole lines of `raw` from `from` ends that holds about `want` bytes (at least one
// line), each line end followed by a byte: `from` when there is none.
std::size_t decodable_end(std::string_view raw, std::size_t from, std::size_t want) {
  if (raw.size() < from + 2) return from;
  // The last line end there may be is the one before the last byte.
  const std::size_t last = raw.size() - 2;
  const std::size_t ahead = want < last - from ? from + want : last;
  std::size_t lf = raw.rfind('\n', ahead);
  if (lf == k_npos || lf < from) lf = raw.find('\n', ahead);
  return lf == k_npos || lf > last ? from : lf + 1;
}

// Decodes a whole part's `body` from its transfer encoding into `part`, after `decoded`, its first
// `done` bytes decoded already; false when it cannot be.
bool decode_part(const mime_part_span& span, std::string body, mhtml_part& part,
                 std::string decoded = {}, std::size_t done = 0) {
  const std::string& encoding = span.headers.encoding;
  std::string bytes = std::move(decoded);
  if (is_plain_encoding(encoding) && done == 0) {
    bytes = std::move(body);
  } else if (decodes_by_lines(span)) {
    decode_lines(span, std::string_view(body).substr(done), bytes);
  } else if (encoding != "base64" || !base64_decode_into(body, bytes, span.to_end, true)) {
    return false;
  }
  part.bytes = std::move(bytes);
  // A part without a Content-Type is plain text (RFC 2045).
  part.content_type = span.headers.type.empty() ? "text/plain" : span.headers.type;
  part.charset = span.headers.charset;
  part.location = span.headers.location;
  return true;
}

}  // namespace

void quoted_printable_decode(std::string_view encoded, std::string& out) {
  // Written in place: the result is never longer than the text.
  const std::size_t start = out.size();
  out.resize(start + encoded.size());
  char* const put = out.data();
  std::size_t end = start;
  // Bytes of `out` up to `kept` stay at a line end; blanks after it are the line's trailing ones.
  std::size_t kept = start;
  const char* const text = encoded.data();
  const std::size_t size = encoded.size();
  std::size_t at = 0;
  while (at < size) {
    const char c = text[at];
    if (c != '=' && c != '\r' && c != '\n') {
      put[end++] = c;
      if (!is_blank(c)) kept = end;
      ++at;
      continue;
    }
    if (c == '=') {
      // A hex pair, the most common by far, can begin neither kind of soft line break.
      const int high = at + 2 < size ? hex_value(text[at + 1]) : -1;
      const int low = high >= 0 ? hex_value(text[at + 2]) : -1;
      if (low >= 0) {
        put[end++] = static_cast<char>(high * 16 + low);
        kept = end;
        at += 3;
        continue;
      }
      std::size_t after = at + 1;
      while (after < size && is_blank(text[after])) ++after;
      if (after == size) {
        at = size;   // a soft line break whose line end went with the text's end
        kept = end;  // the blanks before it are the text's own, as before any soft line break
        continue;
      }
      if (text[after] == '\n' ||
          (text[after] == '\r' && after + 1 < size && text[after + 1] == '\n')) {
        at = after + (text[after] == '\n' ? 1 : 2);
        kept = end;  // blanks before a soft line break are the text's own
        continue;
      }
    } else if (c == '\n' || (at + 1 < size && text[at + 1] == '\n')) {
      end = kept;
      if (c == '\r') put[end++] = text[at++];
      put[end++] = text[at++];
      kept = end;
      continue;
    }
    put[end++] = c;  // a '=' that begins nothing, a CR that ends no line
    kept = end;
    ++at;
  }
  out.resize(kept);
}

bool base64_decode(std::string_view encoded, std::string& out) {
  return base64_decode_into(encoded, out, false, false);
}

void mime_feed(mime_index& index, std::string_view bytes) {
  const std::uint64_t base = index.fed;
  index.fed += bytes.size();
  std::size_t at = 0;
  while (at < bytes.size()) {
    switch (index.stage) {
      case mime_stage::top_headers:
        at = feed_top_headers(index, bytes, at, base);
        break;
      case mime_stage::part_headers:
        at = feed_part_headers(index, bytes, at, base);
        break;
      case mime_stage::preamble:
      case mime_stage::part_body:
        at = feed_body(index, bytes, at, base);
        break;
      case mime_stage::single_body:
        pass(index, bytes.substr(at));
        at = bytes.size();
        break;
      case mime_stage::ended:
      case mime_stage::not_mime:
        at = bytes.size();
        break;
    }
  }
}

void mime_finish(mime_index& index) {
  const std::uint64_t end = index.fed;
  for (;;) {
    switch (index.stage) {
      case mime_stage::top_headers: {
        // The last line, ended by the file's end, then the end of the block.
        header_line read = read_header_line(index.reader, without_cr(index.line), true);
        index.line.clear();
        if (read == header_line::invalid) {
          index.stage = mime_stage::not_mime;
        } else {
          end_headers(index.reader);
          begin_body(index, end);
        }
        continue;
      }
      case mime_stage::preamble:
        if (!index.line.empty()) {
          const delimiter_line kind = delimiter_among(index, index.line, true);
          if (kind.kind != delimiter::none) {
            at_delimiter(index, kind, end - index.line.size(), end, false);
            continue;
          }
        }
        index.stage = mime_stage::ended;
        continue;
      case mime_stage::part_headers: {
        const std::uint64_t line_at = end - index.line.size();
        if (!index.skipping_line && !index.line.empty()) {
          const delimiter_line kind = delimiter_among(index, index.line, true);
          if (kind.kind != delimiter::none || is_cut_close(index, index.line)) {
            at_delimiter(index,
                         kind.kind == delimiter::none ? delimiter_line{delimiter::close, 0} : kind,
                         line_at, end, kind.kind == delimiter::none);
            continue;
          }
          read_held(index, false);
          read_header_line(index.reader, without_cr(index.line), false);
        }
        read_held(index, false);
        end_headers(index.reader);
        mime_part_span span;
        span.start = index.part_start;
        span.body = end;
        span.headers = std::move(index.reader.headers);
        add_part(index, std::move(span));
        complete_part(index, end, true);
        index.line.clear();
        index.stage = mime_stage::ended;
        continue;
      }
      case mime_stage::part_body:
        if (!index.line.empty()) {
          // A line that could still have become a delimiter line: one, or one cut short.
          const delimiter_line kind = delimiter_among(index, index.line, true);
          at_delimiter(index,
                       kind.kind == delimiter::none ? delimiter_line{delimiter::close, 0} : kind,
                       end - index.line.size(), end, kind.kind == delimiter::none);
          continue;
        }
        complete_part(index, index.parts.back().body + index.body_seen, true);
        index.stage = mime_stage::ended;
        continue;
      case mime_stage::single_body:
        complete_part(index, end, true);
        index.stage = mime_stage::ended;
        continue;
      case mime_stage::ended:
      case mime_stage::not_mime:
        return;
    }
  }
}

mhtml_status mime_html_part(mime_index& index) {
  if (index.html_answer != mhtml_status::need_more) return index.html_answer;
  if (index.html_at == SIZE_MAX) {
    if (no_more_parts(index)) index.html_answer = mhtml_status::none;
    return index.html_answer;
  }
  const mime_part_span& span = index.parts[index.html_at];
  if (!span.complete) return mhtml_status::need_more;
  index.html_answer = decode_part(span, std::exchange(index.html_body, {}), index.html,
                                  std::exchange(index.html_start, {}), index.html_start_raw)
                          ? mhtml_status::found
                          : mhtml_status::none;
  return index.html_answer;
}

std::string_view mime_html_start(mime_index& index, std::size_t length) {
  if (index.html_at == SIZE_MAX || !decodes_by_lines(index.parts[index.html_at])) return {};
  if (index.parts[index.html_at].complete) {
    return mime_html_part(index) == mhtml_status::found ? std::string_view(index.html.bytes)
                                                        : std::string_view();
  }
  // The part is the one being collected. A line is decoded once a byte after its line end is in:
  // the line end before a delimiter is the delimiter's, and the body's last line, not yet known to
  // be the last, waits.
  const mime_part_span& span = index.parts[index.html_at];
  const std::string_view raw = index.collecting;
  while (index.html_start.size() < length) {
    const std::size_t from = index.html_start_raw;
    const std::size_t end = decodable_end(raw, from, length - index.html_start.size());
    if (end == from) break;
    decode_lines(span, raw.substr(from, end - from), index.html_start);
    index.html_start_raw = end;
  }
  return index.html_start;
}

mhtml_status mime_part_at(mime_index& index, std::string_view location, const mime_reread& reread) {
  if (index.located_answer != mhtml_status::need_more) return index.located_answer;
  if (!index.locating) {
    index.locating = true;
    index.location = location;
    for (std::size_t at = 0; at < index.parts.size(); ++at) {
      if (is_at_location(index.parts[at].headers, location)) {
        index.located_at = at;
        break;
      }
    }
  }
  if (index.located_at == SIZE_MAX) {
    if (no_more_parts(index)) index.located_answer = mhtml_status::none;
    return index.located_answer;
  }
  const mime_part_span& span = index.parts[index.located_at];
  if (!span.complete) return mhtml_status::need_more;
  if (index.located_at == index.html_at) {
    index.located_answer = mime_html_part(index);
    if (index.located_answer == mhtml_status::found) index.located = index.html;
    return index.located_answer;
  }
  std::string body;
  if (span.kept) {
    body = std::exchange(index.located_body, {});
  } else if (span.end > span.body && (!reread || !reread(span.body, span.end - span.body, body))) {
    index.located_answer = mhtml_status::none;
    return index.located_answer;
  }
  index.located_answer =
      decode_part(span, std::move(body), index.located) ? mhtml_status::found : mhtml_status::none;
  return index.located_answer;
}
