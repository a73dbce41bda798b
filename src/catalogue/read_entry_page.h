// Reading a page for its catalogue entry: once, for the row where it has no row file, the entry's
// details and the thumbnail it holds inside when the catalogue wants that.
#ifndef MORIVANE_CATALOGUE_READ_ENTRY_PAGE_H_
#define MORIVANE_CATALOGUE_READ_ENTRY_PAGE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/entry_details.h"
#include "reading/read_page.h"

// Pages up to this size are read whole, to count their replies; a larger one is read only as far
// as its row needs, and its replies are left out. Thread pages are a few megabytes at the most.
inline constexpr std::uint64_t k_longest_counted_page = std::uint64_t{16} * 1024 * 1024;

// The most of a page that is read for its entry: a page longer than this (a file of gigabytes
// named like a page) gets its entry from its first bytes, as far as these reach.
inline constexpr std::uint64_t k_longest_read_page = std::uint64_t{64} * 1024 * 1024;

// Whether the catalogue needs the thumbnail of an image name from the page itself.
using wants_thumbnail = std::function<bool(std::string_view image_name)>;

struct entry_page {
  bool read = false;  // false when a read failed after the page opened: only `saved` is known
  entry_details details;
  std::optional<std::string> thumbnail;  // the embedded thumbnail, when wanted and found
  // The posts' text for the page's search (posts_string): every post of a page read whole; of a
  // page past k_longest_counted_page, those whose comment ends in the bytes its row was read from.
  std::string posts{};
};

// Reads the page `path` once: the scan its row needs into `reading`, as morivane reads it, and on
// to the page's end when it is no longer than k_longest_counted_page, for its details. The
// details' opening file is `row_image` when the page has a row file, otherwise the scan's. An
// archive is read as far as its HTML part, in which its details are (its replies counted when it
// is no longer than k_longest_counted_page); one that has none is read again as a page. When
// `wanted` says so for that image name, the thumbnail the page holds inside is taken from those
// same bytes: a larger page that keeps it apart from its <img> (embedded_thumbnail) is read on for
// it until it is found, as far as it may be read; an archive is read on for it, in the pieces it
// was read in, to its end, or when it is longer than k_longest_counted_page by that much at the
// most. The posts are taken from the bytes read for the entry, an archive's from its HTML part.
// nullopt when the page cannot be opened.
std::optional<entry_page> read_entry_page(const std::string& path,
                                          std::optional<std::string_view> row_image,
                                          const wants_thumbnail& wanted, page_reading& reading);

#endif  // MORIVANE_CATALOGUE_READ_ENTRY_PAGE_H_
