// Fuzz target for the MIME decoding. Every input is an archive, fed to the index whole and cut at
// many points: the whole file never needs more, and a prefix that answers (an HTML part, a part by
// the first Content-Location the input names, or none) answers as the whole file does and keeps
// answering as it grows. One index is fed the cuts' pieces one after another and asked at each;
// for a short input, each prefix is also fed to an index of its own in one piece; and the part at
// the location, asked for only once the index has read the whole file, is read again from the
// input and is the same part; and the HTML part's start, decoded as its lines come, is always the
// start of the whole part decoded. The same bytes, less the first, are also data for the encodings:
// quoted-printable written by the encoder here (line length and soft line breaks from the first
// byte, hex digits of either case) and base64 must decode back to them, and a decoder never gives
// more bytes than it was given. Any broken check aborts, which libFuzzer reports as a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/mime.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "mime: %s\n", what);
  std::abort();
}

bool same_part(const mhtml_part& a, const mhtml_part& b) {
  return a.bytes == b.bytes && a.content_type == b.content_type && a.charset == b.charset &&
         a.location == b.location;
}

// The value of the first header line `name` in the input, up to its line end.
std::string first_value(std::string_view input, std::string_view name) {
  const std::size_t at = input.find(name);
  if (at == std::string_view::npos) return {};
  std::string_view value = input.substr(at + name.size());
  value = value.substr(0, value.find_first_of("\r\n"));
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return std::string(value);
}

// Where the archive is cut: every length of a short one; of a longer one, lengths spread evenly
// and those around the line ends before a blank line or a line that may be a delimiter, where
// header blocks and parts end.
std::vector<std::size_t> cut_points(std::string_view archive) {
  std::vector<std::size_t> cuts;
  if (archive.size() <= 256) {
    for (std::size_t size = 0; size <= archive.size(); ++size) cuts.push_back(size);
    return cuts;
  }
  for (std::size_t i = 0; i <= 32; ++i) cuts.push_back(archive.size() * i / 32);
  for (std::size_t at = archive.find('\n'); at != std::string_view::npos;
       at = archive.find('\n', at + 1)) {
    const char next = at + 1 < archive.size() ? archive[at + 1] : '-';
    if (next == '-' || next == '\r' || next == '\n') {
      cuts.insert(cuts.end(), {at - (at > 0), at, at + 1});
    }
  }
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

// Asks `index` for the HTML part, or with a location for the part there, read again from
// `archive` when the index passed it.
mhtml_status lookup(mime_index& index, std::string_view archive, const std::string& location,
                    mhtml_part& part) {
  if (location.empty()) {
    const mhtml_status status = mime_html_part(index);
    part = index.html;
    return status;
  }
  const mime_reread reread = [archive](std::uint64_t offset, std::uint64_t count,
                                       std::string& bytes) {
    check(offset <= archive.size() && count <= archive.size() - offset, "a span past the file");
    bytes.assign(archive.substr(offset, count));
    return true;
  };
  const mhtml_status status = mime_part_at(index, location, reread);
  part = index.located;
  return status;
}

// A fresh index for a lookup: one that will ask for a location asks before any byte is fed, so
// that the walk keeps the part as it comes.
mime_index fresh_index(const std::string& location) {
  mime_index index;
  if (!location.empty()) mime_part_at(index, location, {});
  return index;
}

void check_prefixes(std::string_view archive, const std::string& location) {
  mime_index whole_index = fresh_index(location);
  mime_feed(whole_index, archive);
  mime_finish(whole_index);
  mhtml_part whole_part;
  const mhtml_status whole = lookup(whole_index, archive, location, whole_part);
  check(whole != mhtml_status::need_more, "the whole file needs more");
  if (whole == mhtml_status::found) {
    check(whole_part.bytes.size() <= archive.size(), "a part decodes to more than the file");
    check(!whole_part.content_type.empty(), "a part without a content type");
  }
  for (const mime_part_span& span : whole_index.parts) {
    check(span.complete && span.start <= span.body && span.body <= span.end &&
              span.end <= archive.size(),
          "a part's span out of order");
  }

  // The part at the location asked for once the whole file was read: read again if passed.
  if (!location.empty()) {
    mime_index late;
    mime_feed(late, archive);
    mime_finish(late);
    mhtml_part part;
    check(lookup(late, archive, location, part) == whole,
          "a part asked for late answers otherwise");
    check(whole != mhtml_status::found || same_part(part, whole_part),
          "a part asked for late is another");
  }

  mime_index growing = fresh_index(location);
  std::size_t fed = 0;
  bool answered = false;
  for (const std::size_t size : cut_points(archive)) {
    mime_feed(growing, archive.substr(fed, size - fed));
    fed = size;
    if (location.empty()) {
      // The HTML part's start, decoded as its lines come, is the start of the whole part decoded.
      const std::string_view start = mime_html_start(growing, size % 5 == 0 ? 1 : size * 4);
      check(start.empty() || whole == mhtml_status::found, "a start of a part the file lacks");
      check(whole != mhtml_status::found || whole_part.bytes.starts_with(start),
            "a part's start that is not the start of the whole part");
    }
    mhtml_part part;
    const mhtml_status status = lookup(growing, archive, location, part);
    if (archive.size() <= 256) {
      mime_index own = fresh_index(location);
      mime_feed(own, archive.substr(0, size));
      mhtml_part own_part;
      const mhtml_status own_status = lookup(own, archive, location, own_part);
      check(own_status == status, "a prefix fed at once answers otherwise than fed in pieces");
      check(status != mhtml_status::found || same_part(part, own_part),
            "a prefix fed at once gives another part than fed in pieces");
    }
    if (status == mhtml_status::need_more) {
      check(!answered, "a longer prefix needs more after a shorter one answered");
      continue;
    }
    answered = true;
    check(status == whole, "a prefix answers otherwise than the whole file");
    if (status == mhtml_status::found) {
      check(same_part(part, whole_part), "a prefix gives another part than the whole file");
    }
  }
}

int hex_digit(unsigned value, bool lower) {
  return (value < 10 ? '0' : (lower ? 'a' : 'A') - 10) + static_cast<int>(value);
}

// Quoted-printable of `data`, lines at most `line_length` long with soft line breaks ending in
// CR LF or LF. In text mode the data's own line ends (CR LF, LF) are written as line ends, so
// blanks before them are encoded; otherwise every byte that is not printable ASCII is.
std::string quoted_printable_encode(std::string_view data, std::size_t line_length, bool crlf,
                                    bool lower, bool text) {
  std::string out;
  std::size_t line = 0;
  const std::string_view soft_break = crlf ? "=\r\n" : "=\n";
  for (std::size_t at = 0; at < data.size(); ++at) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (text && byte == '\n') {
      out += '\n';
      line = 0;
      continue;
    }
    if (text && byte == '\r' && at + 1 < data.size() && data[at + 1] == '\n') {
      out += "\r\n";
      ++at;
      line = 0;
      continue;
    }
    const bool blank = byte == ' ' || byte == '\t';
    const bool before_line_end =
        at + 1 == data.size() ||
        (text && (data[at + 1] == '\n' ||
                  (data[at + 1] == '\r' && at + 2 < data.size() && data[at + 2] == '\n')));
    const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || (blank && !before_line_end);
    const std::size_t width = literal ? 1 : 3;
    if (line + width + 1 > line_length) {
      out += soft_break;
      line = 0;
    }
    if (literal) {
      out += static_cast<char>(byte);
    } else {
      out += '=';
      out += static_cast<char>(hex_digit(byte >> 4, lower));
      out += static_cast<char>(hex_digit(byte & 15, lower));
    }
    line += width;
  }
  return out;
}

std::string base64_encode(std::string_view data, std::size_t line_length) {
  static constexpr char k_alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t line = 0;
  for (std::size_t at = 0; at < data.size(); at += 3) {
    std::uint32_t group = static_cast<unsigned char>(data[at]) << 16;
    if (at + 1 < data.size()) group |= static_cast<unsigned char>(data[at + 1]) << 8;
    if (at + 2 < data.size()) group |= static_cast<unsigned char>(data[at + 2]);
    const std::size_t characters = data.size() - at >= 3 ? 4 : data.size() - at + 1;
    for (std::size_t i = 0; i < 4; ++i) {
      out += i < characters ? k_alphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
    line += 4;
    if (line >= line_length) {
      out += "\r\n";
      line = 0;
    }
  }
  return out;
}

void check_encodings(std::string_view data, unsigned char settings) {
  const std::size_t line_length = 4 + (settings & 63);
  for (const bool text : {false, true}) {
    for (const bool lower : {false, true}) {
      const std::string encoded =
          quoted_printable_encode(data, line_length, settings & 64, lower, text);
      std::string decoded;
      quoted_printable_decode(encoded, decoded);
      check(decoded == data, "quoted-printable does not decode back to the data");
    }
  }
  std::string decoded;
  check(base64_decode(base64_encode(data, line_length), decoded), "base64 of the data refused");
  check(decoded == data, "base64 does not decode back to the data");

  decoded.clear();
  quoted_printable_decode(data, decoded);
  check(decoded.size() <= data.size(), "quoted-printable decodes to more than it was given");
  decoded = "x";
  if (base64_decode(data, decoded)) {
    std::size_t characters = 0;
    for (const char c : data) {
      characters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    }
    check(decoded.size() == 1 + characters * 3 / 4, "base64 decodes to another length");
  } else {
    check(decoded == "x", "a refused base64 text changed the output");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_prefixes(input, "");
  std::string location = first_value(input, "Content-Location:");
  if (location.empty()) {
    const std::string id = first_value(input, "Content-ID: <");
    if (!id.empty()) location = "cid:" + id.substr(0, id.find('>'));
  }
  if (!location.empty()) check_prefixes(input, location);
  if (!input.empty()) check_encodings(input.substr(1), static_cast<unsigned char>(input.front()));
  return 0;
}
