// Reading one page for its row: in pieces, as far as its scan needs, and for a page saved as one
// MHTML file as far as its HTML part, which is decoded once and handed back with the scan, so that
// whatever else wants the page's markup (the catalogue's entry details) reads it from there.
#ifndef MORIVANE_READING_READ_PAGE_H_
#define MORIVANE_READING_READ_PAGE_H_

#include <cstdint>

#include "reading/page_access.h"
#include "scanner/page_scanner.h"
#include "text/mime.h"

// What reading a page gave.
struct page_reading {
  scan_result result;
  bool utf8_line = false;        // the page is UTF-8 and its first line holds a byte beyond ASCII
  std::uint64_t bytes_read = 0;  // how much of the file, from its start, is in the buffer
  // An archive's HTML part, decoded, when it has one (it is then what was scanned); when not,
  // the file's own bytes were scanned.
  bool in_html_part = false;
  mhtml_part html;
};

// Reads the page open as `page`, `size` bytes by its size, into `buffer` (size + 1 bytes, the
// bytes read followed by a zero) and scans it. It reads in pieces, a larger one each time, and
// stops as soon as the scan is final, so a page whose anchors are near its start is read no
// further and the rest of its buffer is never touched. An `archive` (a page saved as one MHTML
// file) is read until its HTML part is whole, and that part, decoded, is what is scanned; an
// archive without one that decodes is scanned as its plain bytes. False on a read error, with the
// system's error in `error_number` when given, and on a worker thread when decoding finds no
// memory.
bool read_page(page_access& access, int page, char* buffer, std::uint64_t size,
               page_reading& reading, bool archive = false, int* error_number = nullptr);

// Reads on from `*have` bytes up to `until` (at most the page's size) into `buffer`, setting
// `*have` to what the buffer holds now. False on a read error; a page that shrank ends early.
bool read_more(page_access& access, int page, char* buffer, std::uint64_t until,
               std::uint64_t* have);

#endif  // MORIVANE_READING_READ_PAGE_H_
