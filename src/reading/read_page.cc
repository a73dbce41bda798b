// Reading one page for its row.
#include "reading/read_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "common/fatal.h"
#include "scanner/page_charset.h"
#include "scanner/read_pieces.h"

namespace {

using owned_buffer = std::unique_ptr<char, decltype(&std::free)>;

// Whether the first line holds a byte beyond ASCII, which a UTF-8 page's line then needs converted.
bool has_non_ascii(const scan_result& result) {
  const char* line = result.first_line;
  return std::any_of(line, line + strnlen(line, sizeof result.first_line),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Scans the page's first `have` bytes, in `buffer` (room for `room` and a zero), and reads on in
// pieces, scanning all that was read after each, until the scan is final or the page is read to
// its end (`whole`: it is already). A page read from its start reads its first piece before any
// scan. One that outgrows the room, an archive read as its plain bytes, goes on in a buffer of its
// whole size.
bool scan_as_read(page_access& access, int page, char* buffer, std::uint64_t room,
                  std::uint64_t size, std::uint64_t have, bool whole, page_reading& reading,
                  int* error_number) {
  owned_buffer larger(nullptr, &std::free);
  for (bool scan = have != 0 || whole;; scan = true) {
    reading.bytes_read = have;
    // The buffer's size fit a size_t, so the count does too.
    const auto length = static_cast<std::size_t>(have);
    if (scan) {
      buffer[length] = '\0';
      scan_page(buffer, length, reading.result);
      if (whole || reading.result.is_final != 0) {
        // The charset is declared before the first BLOCKQUOTE, which a final scan has read.
        reading.utf8_line = has_non_ascii(reading.result) && page_is_utf8(buffer, length);
        return true;
      }
    }
    const std::uint64_t want = next_piece_end(have, size);
    if (want > room) {
      larger.reset(alloc_or_stop(size + 1));
      std::memcpy(larger.get(), buffer, length);
      buffer = larger.get();
      room = size;
    }
    std::uint64_t got = 0;
    if (!access.read(page, buffer + have, want - have, &got, error_number)) return false;
    have += got;
    // A page that shrank since its size was taken is scanned as far as it was read.
    whole = have == size || have < want;
  }
}

// The decoded start of an archive's HTML part first scanned, before the part is whole; then twice
// as much each time, so that the start is scanned about twice over at the most.
constexpr std::size_t k_first_start_scan = std::size_t{8} << 10;

// Scans the start of the HTML part the index is collecting, `scanned` bytes of it scanned before,
// as far as it has grown by the doubling steps; true when the scan is final there, as it is in the
// whole part.
bool scan_html_start(mime_index& index, page_reading& reading, std::size_t& scanned) {
  for (;;) {
    const std::size_t want = std::max(k_first_start_scan, scanned * 2);
    const std::string_view start = mime_html_start(index, want);
    if (start.size() < want) return false;
    // The start is the whole of a string: a zero follows it.
    scan_page(start.data(), start.size(), reading.result);
    scanned = start.size();
    if (reading.result.is_final != 0) {
      const std::string& charset = index.parts[index.html_at].headers.charset;
      reading.in_html_part = true;
      reading.utf8_line = has_non_ascii(reading.result) &&
                          page_is_utf8_declared(start.data(), start.size(), charset);
      return true;
    }
  }
}

// An archive: its pieces fed to the index, each where it fits in the buffer, until the index
// answers, or until the scan of the start of its HTML part is final. Until a piece goes back to the
// buffer's start, the buffer holds all that was read.
bool read_archive(page_access& access, int page, char* buffer, std::uint64_t size,
                  page_reading& reading, int* error_number) {
  mime_index& index = reading.archive;
  const std::uint64_t room = page_buffer_bytes(size, true) - 1;
  std::uint64_t have = 0;
  std::size_t scanned = 0;
  bool whole = false;
  mhtml_status html = mhtml_status::need_more;
  while (html == mhtml_status::need_more) {
    const std::uint64_t want = next_archive_piece_end(have, size);
    char* const piece = buffer + (want <= room ? have : 0);
    std::uint64_t got = 0;
    if (!access.read(page, piece, want - have, &got, error_number)) return false;
    have += got;
    reading.bytes_read = have;
    whole = have == size || have < want;
    mime_feed(index, std::string_view(piece, static_cast<std::size_t>(got)));
    if (whole) mime_finish(index);
    html = mime_html_part(index);
    if (html == mhtml_status::need_more && scan_html_start(index, reading, scanned)) return true;
  }
  if (html == mhtml_status::found) {
    const mhtml_part& part = index.html;
    reading.in_html_part = true;
    scan_page(part.bytes.c_str(), part.bytes.size(), reading.result);
    reading.utf8_line = has_non_ascii(reading.result) &&
                        page_is_utf8_declared(part.bytes.c_str(), part.bytes.size(), part.charset);
    return true;
  }
  // Scanned as its plain bytes: those in the buffer, or all of them read again.
  if (have <= room) {
    return scan_as_read(access, page, buffer, room, size, have, whole, reading, error_number);
  }
  const owned_buffer plain(alloc_or_stop(size + 1), &std::free);
  if (!access.seek(page, 0)) return false;
  return scan_as_read(access, page, plain.get(), size, size, 0, false, reading, error_number);
}

}  // namespace

std::uint64_t page_buffer_bytes(std::uint64_t size, bool archive) {
  return (archive ? std::min(size, k_largest_archive_piece) : size) + 1;
}

bool read_page(page_access& access, int page, char* buffer, std::uint64_t size,
               page_reading& reading, bool archive, int* error_number) {
  reading.in_html_part = false;
  reading.archive = {};
  if (!archive) {
    return scan_as_read(access, page, buffer, size, size, 0, false, reading, error_number);
  }
  try {
    return read_archive(access, page, buffer, size, reading, error_number);
  } catch (const std::bad_alloc&) {
    return false;  // only on a worker: on the main thread a failed allocation stops the run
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
