// Reading one page for its row.
#include "reading/read_page.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "scanner/page_charset.h"
#include "scanner/read_pieces.h"

namespace {

// Whether the first line holds a byte beyond ASCII, which a UTF-8 page's line then needs converted.
bool has_non_ascii(const scan_result& result) {
  const char* line = result.first_line;
  return std::any_of(line, line + strnlen(line, sizeof result.first_line),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

bool read_page(page_access& access, int page, char* buffer, std::uint64_t size,
               page_reading& reading, bool archive, int* error_number) {
  reading.in_html_part = false;
  reading.html = {};
  // An archive is walked on each prefix read until the walk answers; the pieces grow fourfold, so
  // the walk's reading from the start each time costs a third more than reading once.
  mhtml_status html = archive ? mhtml_status::need_more : mhtml_status::none;
  std::uint64_t have = 0;
  for (;;) {
    const std::uint64_t want = next_piece_end(have, size);
    std::uint64_t got = 0;
    if (!access.read(page, buffer + have, want - have, &got, error_number)) return false;
    have += got;
    reading.bytes_read = have;
    // A page that shrank since its size was taken is scanned as far as it was read.
    const bool whole = have == size || have < want;
    // The buffer's size fit a size_t, so the count does too.
    const auto length = static_cast<std::size_t>(have);
    buffer[length] = '\0';
    if (html == mhtml_status::need_more) {
      try {
        html = mhtml_html_part(std::string_view(buffer, length), whole, reading.html);
      } catch (const std::bad_alloc&) {
        return false;  // only on a worker: on the main thread a failed allocation stops the run
      }
      if (html == mhtml_status::need_more) continue;
      if (html == mhtml_status::found) {
        const mhtml_part& part = reading.html;
        reading.in_html_part = true;
        scan_page(part.bytes.c_str(), part.bytes.size(), reading.result);
        reading.utf8_line =
            has_non_ascii(reading.result) &&
            page_is_utf8_declared(part.bytes.c_str(), part.bytes.size(), part.charset);
        return true;
      }
    }
    scan_page(buffer, length, reading.result);
    if (whole || reading.result.settled != 0) {
      // The charset is declared before the first BLOCKQUOTE, which a final scan has read.
      reading.utf8_line = has_non_ascii(reading.result) && page_is_utf8(buffer, length);
      return true;
    }
  }
}

bool read_more(page_access& access, int page, char* buffer, std::uint64_t until,
               std::uint64_t* have) {
  if (*have >= until) return true;
  std::uint64_t got = 0;
  const bool read = access.read(page, buffer + *have, until - *have, &got);
  *have += got;
  buffer[*have] = '\0';
  return read;
}
