// The Shift-JIS encodings of names and lines. Runs of non-ASCII characters go to the converter
// whole, which is one call for a typical Japanese name or line; only a run that holds a character
// without a Shift-JIS form is taken again character by character.
#include "text/shift_jis_names.h"

#include <cstdint>

#include "text/ascii.h"
#include "text/utf8.h"

namespace {

void append_percent(std::string& out, std::string_view bytes) {
  static constexpr char k_hex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += k_hex[byte >> 4];
    out += k_hex[byte & 15];
  }
}

// ASCII that cannot stand for itself in a link's path: the URL delimiters, the backslash, which
// browsers take for a slash, and control characters, which would break the row.
bool escaped_in_link(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '%' || c == '#' || c == '?' || c == '\\';
}

// The end of the run of valid non-ASCII characters that starts at `at`.
std::size_t run_end(std::string_view text, std::size_t at) {
  while (at < text.size() && byte_at(text, at) >= 0x80) {
    const int step = utf8_step(text, at);
    if (step < 0) break;
    at += static_cast<std::size_t>(step);
  }
  return at;
}

// Walks `text`, handing ASCII bytes, runs of valid non-ASCII characters and invalid subparts to the
// three callbacks in turn.
template <typename on_ascii, typename on_run, typename on_invalid>
void walk_utf8(std::string_view text, on_ascii ascii, on_run run, on_invalid invalid) {
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = byte_at(text, at);
    if (c < 0x80) {
      ascii(c);
      ++at;
      continue;
    }
    const std::size_t end = run_end(text, at);
    if (end == at) {
      const auto length = static_cast<std::size_t>(-utf8_step(text, at));
      invalid(text.substr(at, length));
      at += length;
      continue;
    }
    run(text.substr(at, end - at));
    at = end;
  }
}

// Calls `each` for every character of a run of valid UTF-8.
template <typename callback>
void each_character(std::string_view run, callback each) {
  for (std::size_t at = 0; at < run.size();) {
    const auto length = static_cast<std::size_t>(utf8_step(run, at));
    each(run.substr(at, length));
    at += length;
  }
}

}  // namespace

name_encodings text_name_encodings(std::string_view utf8, shift_jis_converter convert) {
  name_encodings encodings;
  encodings.log.reserve(utf8.size());
  encodings.link.reserve(utf8.size());
  const auto untranslatable = [&](std::string_view bytes) {
    append_percent(encodings.log, bytes);
    append_percent(encodings.link, bytes);
  };
  walk_utf8(
      utf8,
      [&](unsigned char c) {
        encodings.log += static_cast<char>(c);
        if (escaped_in_link(c)) {
          append_percent(encodings.link, std::string_view(&encodings.log.back(), 1));
        } else {
          encodings.link += static_cast<char>(c);
        }
      },
      [&](std::string_view run) {
        const std::size_t before = encodings.log.size();
        if (convert(run, encodings.log)) {
          encodings.link.append(encodings.log, before);
          return;
        }
        each_character(run, [&](std::string_view character) {
          const std::size_t at = encodings.log.size();
          if (convert(character, encodings.log)) {
            encodings.link.append(encodings.log, at);
          } else {
            untranslatable(character);
          }
        });
      },
      untranslatable);
  return encodings;
}

name_encodings byte_name_encodings(std::string_view bytes) {
  name_encodings encodings{std::string(bytes), {}};
  encodings.link.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || escaped_in_link(byte)) {
      append_percent(encodings.link, std::string_view(&c, 1));
    } else {
      encodings.link += c;
    }
  }
  return encodings;
}

std::string utf8_line_as_shift_jis(std::string_view line, shift_jis_converter convert) {
  std::string out;
  out.reserve(line.size());
  walk_utf8(
      line, [&](unsigned char c) { out += static_cast<char>(c); },
      [&](std::string_view run) {
        if (convert(run, out)) return;
        each_character(run, [&](std::string_view character) {
          if (!convert(character, out)) {
            out +=
                "&#" + std::to_string(static_cast<std::uint32_t>(utf8_code_point(character))) + ";";
          }
        });
      },
      [&](std::string_view) { out += "&#65533;"; });
  return out;
}
