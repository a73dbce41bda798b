// Text-mode writing: LF becomes CR LF and no other byte changes.
#include "conversion/text_output.h"

std::string to_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

bool write_text(std::FILE* stream, std::string_view text) {
  const std::string bytes = to_crlf(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::ferror(stream) == 0;
}
