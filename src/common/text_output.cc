// Text formatting, and text-mode writing: LF becomes CR LF and no other byte changes.
#include "common/text_output.h"

#include <cstdarg>

std::string format_text(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string to_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  // Line feeds are few (one per row): copy the runs between them whole.
  std::size_t from = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', from)) {
    out.append(text.substr(from, lf - from));
    out.append("\r\n");
    from = lf + 1;
  }
  out.append(text.substr(from));
  return out;
}

bool write_text(std::FILE* stream, std::string_view text) {
  const std::string bytes = to_crlf(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::ferror(stream) == 0;
}
