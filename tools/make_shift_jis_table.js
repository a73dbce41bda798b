// Writes src/text/shift_jis_table.h, the Shift-JIS decoder's table of double-byte characters, with
// the WHATWG decoder of Node.js (TextDecoder), the one a browser reads a Shift-JIS page with, so
// that the catalogue's post text reads as the saved page itself shows it, and both builds take it
// from the same table. Run it with node from the repository's root when the table is to be made
// again:  node tools/make_shift_jis_table.js
"use strict";
var fs = require("fs");
var decoder = new TextDecoder("shift_jis");
function is_lead(byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}
var codes = [];
for (var lead = 0x81; lead <= 0xfc; lead++) {
  if (!is_lead(lead)) continue;
  for (var trail = 0x40; trail <= 0xfc; trail++) {
    var text = decoder.decode(new Uint8Array([lead, trail]));
    var one = text.length === 1 && text !== "\ufffd";
    codes.push(one ? text.charCodeAt(0) : 0);
  }
}
var lines = [];
for (var at = 0; at < codes.length; at += 12) {
  var row = codes.slice(at, at + 12).map(function (code) {
    return "0x" + code.toString(16).toUpperCase().padStart(4, "0");
  });
  lines.push("    " + row.join(", ") + ",");
}
var header =
  "// The Shift-JIS decoder's table, written by tools/make_shift_jis_table.js from the WHATWG\n" +
  "// decoder: for each lead byte (0x81 to 0x9F, 0xE0 to 0xFC) and trail byte (0x40 to 0xFC), the\n" +
  "// UTF-16 code unit of the character, 0 where the pair is none. Every character is in the BMP.\n" +
  "#ifndef MORIVANE_TEXT_SHIFT_JIS_TABLE_H_\n" +
  "#define MORIVANE_TEXT_SHIFT_JIS_TABLE_H_\n\n" +
  "#include <cstdint>\n\n" +
  "inline constexpr int k_shift_jis_trails = 0xFC - 0x40 + 1;\n\n" +
  "// NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays): a generated table\n" +
  "inline constexpr std::uint16_t k_shift_jis_table[] = {\n" + lines.join("\n") + "\n};\n\n" +
  "#endif  // MORIVANE_TEXT_SHIFT_JIS_TABLE_H_\n";
fs.writeFileSync("src/text/shift_jis_table.h", header);
