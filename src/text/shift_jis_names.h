// The Shift-JIS encodings the program writes of text that comes to it in Unicode: page names (for
// the links of a row and for the log) and the first line of a UTF-8 page. Plain functions on bytes,
// the same on every platform; the one thing that differs, which characters have a Shift-JIS form,
// comes from the platform layer as a converter.
#ifndef MORIVANE_TEXT_SHIFT_JIS_NAMES_H_
#define MORIVANE_TEXT_SHIFT_JIS_NAMES_H_

#include <string>
#include <string_view>

// Converts valid UTF-8 to Shift-JIS (code page 932) and appends it to `out`; false, with `out` as
// it was, when any character has no Shift-JIS form of its own (no best fit).
using shift_jis_converter = bool (*)(std::string_view utf8, std::string& out);

struct name_encodings {
  std::string log;   // the log's form: Shift-JIS, or own bytes
  std::string link;  // the URL path of the links, percent-encoded where needed; markup not escaped
};

// A name that is text (UTF-8): every character in its Shift-JIS form where it has one, otherwise
// as the percent-encoding of its UTF-8 bytes, in the log and in the links. Bytes that are not UTF-8
// (a lone surrogate in a Windows name) are percent-encoded too. In the links the URL's own
// delimiters % # ?, the backslash (a path separator to browsers) and control characters are
// percent-encoded as well.
name_encodings text_name_encodings(std::string_view utf8, shift_jis_converter convert);

// A name that is bytes in no known encoding: the log keeps them; the links percent-encode every
// byte 0x80 to 0xFF, besides what text_name_encodings encodes, so that a link names exactly those
// bytes.
name_encodings byte_name_encodings(std::string_view bytes);

// The first line of a UTF-8 page for a Shift-JIS row: each character in its Shift-JIS form, or as
// a decimal character reference (&#128512;) when it has none; each maximal invalid subpart as
// &#65533;.
std::string utf8_line_as_shift_jis(std::string_view line, shift_jis_converter convert);

#endif  // MORIVANE_TEXT_SHIFT_JIS_NAMES_H_
