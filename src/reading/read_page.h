// Reading one page for its row: in pieces, as far as its scan needs, and for a page saved as one
// MHTML file as far as its HTML part, through the archive's index (text/mime.h) in pieces that
// each take the place of the one before in one buffer, so that an archive costs memory of one
// piece whatever its size. The index is handed back with the scan, its HTML part decoded once, so
// that whatever else wants the page's markup (the catalogue's entry details) reads it from there,
// and whatever wants more of the archive (the thumbnail it holds) feeds the index on.
#ifndef MORIVANE_READING_READ_PAGE_H_
#define MORIVANE_READING_READ_PAGE_H_

#include <cstdint>

#include "reading/page_access.h"
#include "scanner/page_scanner.h"
#include "text/mime.h"

// What reading a page gave.
struct page_reading {
  scan_result result;
  bool utf8_line = false;  // the page is UTF-8 and its first line holds a byte beyond ASCII
  // How much of the file was read, from its start: for a page all of it is in the buffer; for an
  // archive the buffer holds the last piece only, and the index took them all (archive.fed).
  std::uint64_t bytes_read = 0;
  // Whether an archive was scanned in its HTML part, decoded; when not, the file's own bytes were
  // scanned. The part is in archive.html once mime_html_part(archive) finds it whole: the reading
  // stops sooner when the scan of the part's start is final, and more of the file fed to the
  // index gives the rest.
  bool in_html_part = false;
  mime_index archive;
};

// The bytes of the buffer read_page reads a page of `size` bytes into: the page and a zero after
// it; for an archive the largest piece (k_largest_archive_piece, less for a smaller archive) and
// a zero.
std::uint64_t page_buffer_bytes(std::uint64_t size, bool archive);

// Reads the page open as `page`, `size` bytes by its size, into `buffer` (page_buffer_bytes, the
// bytes read followed by a zero) and scans it. It reads in pieces, a larger one each time, and
// stops as soon as the scan is final, so a page whose anchors are near its start is read no
// further and the rest of its buffer is never touched. An `archive` (a page saved as one MHTML
// file) is fed to its index (reading.archive) piece by piece until its HTML part is whole, or
// until the scan of the part's start, decoded as it comes (mime_html_start), is final, and that
// part, decoded, is what is scanned; an archive without one that decodes is scanned as its plain
// bytes, read again from its start when its buffer no longer holds them. False on a read error,
// with the system's error in `error_number` when given, and on a worker thread when it finds no
// memory.
bool read_page(page_access& access, int page, char* buffer, std::uint64_t size,
               page_reading& reading, bool archive = false, int* error_number = nullptr);

// Reads on from `*have` bytes up to `until` (at most the page's size) into `buffer`, setting
// `*have` to what the buffer holds now. False on a read error; a page that shrank ends early.
bool read_more(page_access& access, int page, char* buffer, std::uint64_t until,
               std::uint64_t* have);

#endif  // MORIVANE_READING_READ_PAGE_H_
