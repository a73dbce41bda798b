// Writes the Shift-JIS form of the programs' texts: for every .def file that CMake lists
// (MORIVANE_TEXT_FILES, gathered in the generated all_texts.inc), the header beside it named
// <name>_sjis.h, with one byte-escaped string constant per entry; and the catalogue kit's page
// parts, docs/catalogue/head.htm and tail.htm, the same bytes as the program's own with CR LF. The
// .def files keep the texts readable in UTF-8; the generated headers hold only ASCII, so every
// compiler builds them with its default character set and no charset option.
// Run it after changing a .def file, or the catalogue's head.htm.in or catalogue.js, which make a
// text of one (the test texts_up_to_date checks that nobody forgot):
//   cmake --build --preset native --target update_texts
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

struct source_text {
  const char* name;
  const char* utf8;
};

// u8 literals stay UTF-8 whatever the compiler's execution character set; the compiler has already
// turned each text's escapes (\n, \") into bytes. An entry without a name starts the next file,
// and holds its path below src/ without ".def".
#define MORIVANE_TEXT_FILE(path) {nullptr, path},
#define MORIVANE_TEXT(name, text) {#name, reinterpret_cast<const char*>(u8##text)},
const source_text k_texts[] = {
#include "all_texts.inc"
};
#undef MORIVANE_TEXT_FILE
#undef MORIVANE_TEXT

// The texts that are files of the catalogue kit as well, below the top of the tree: the release
// zip and the install ship them as the page parts to edit, and the program writes the same bytes
// when a folder has none.
struct kit_file {
  const char* name;
  const char* path;
};
const kit_file k_kit_files[] = {{"k_catalogue_head", "docs/catalogue/head.htm"},
                                {"k_catalogue_tail", "docs/catalogue/tail.htm"}};

bool to_cp932(const std::string& utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // NOLINT(performance-no-int-to-ptr)
  out.assign(utf8.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  const bool ok = iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return ok;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A C++ string literal of `bytes`: printable ASCII as is, everything else as \xNN. A hex escape
// would swallow a hex digit written right after it, so the literal is split there ("\x81" "1").
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  bool after_hex = false;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
      after_hex = false;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      after_hex = false;
    } else if (byte >= 0x20 && byte < 0x7f) {
      if (after_hex && is_hex_digit(c)) out += "\" \"";
      out += c;
      after_hex = false;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
      after_hex = true;
    }
  }
  return out + "\"";
}

// The guard of a header below src/: MORIVANE_, the path in capitals with _ for / and ., and _.
std::string guard_of(const std::string& path) {
  std::string guard = "MORIVANE_";
  for (const char c : path) {
    guard += (c == '/' || c == '.') ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return guard + "_";
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// The kit's file of the text `name`, if it has one: its Shift-JIS bytes `sjis` with CR LF.
bool write_kit_file(const std::string& top, const std::string& name, const std::string& sjis) {
  for (const kit_file& file : k_kit_files) {
    if (name != file.name) continue;
    std::string crlf;
    for (const char c : sjis) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    return write_file(top + "/" + file.path, crlf);
  }
  return true;
}

// Writes the header of the file `path` (below src/, without ".def") from its entries, and the kit's
// files of those that have one.
bool write_header(const std::string& top, const std::string& path, const source_text* texts,
                  const source_text* end) {
  const std::string header = path + "_sjis.h";
  const std::string guard = guard_of(header);
  const std::string def_file = path.substr(path.rfind('/') + 1) + ".def";
  std::string body = "// Generated by tools/make_texts.cc from " + std::string(def_file) +
                     ": the same texts as Shift-JIS bytes.\n// Do not edit; change the .def file "
                     "and build the target update_texts.\n// clang-format off\n";
  body += "#ifndef " + guard + "\n#define " + guard + "\n\n";
  for (const source_text* text_at = texts; text_at != end; ++text_at) {
    const source_text& text = *text_at;
    std::string sjis;
    if (!to_cp932(text.utf8, sjis)) {
      std::fprintf(stderr, "make_texts: %s has a character outside CP932\n", text.name);
      return false;
    }
    if (!write_kit_file(top, text.name, sjis)) return false;
    body +=
        "inline constexpr char " + std::string(text.name) + "[] =\n    " + literal(sjis) + ";\n";
  }
  body += "\n#endif  // " + guard + "\n";
  return write_file(top + "/src/" + header, body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_texts TOP_DIR\n");
    return 2;
  }
  const std::string top = argv[1];
  const source_text* const end = std::end(k_texts);
  for (const source_text* file = std::begin(k_texts); file != end;) {
    const source_text* const next =
        std::find_if(file + 1, end, [](const source_text& t) { return t.name == nullptr; });
    if (!write_header(top, file->utf8, file + 1, next)) return 1;
    file = next;
  }
  return 0;
}
