// Reading a page for its catalogue entry. The row's reading comes first, as morivane's; the rest
// of the page is then read into the same buffer, so that no byte is read twice, and an archive's
// HTML part is the one that reading decoded.
#include "catalogue/read_entry_page.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "catalogue/embedded_thumbnail.h"
#include "common/fatal.h"
#include "platform/platform.h"
#include "text/page_names.h"

std::optional<entry_page> read_entry_page(const std::string& path,
                                          std::optional<std::string_view> row_image,
                                          const wants_thumbnail& wanted, page_reading& reading) {
  page_access& pages = platform_pages();
  std::uint64_t size = 0;
  const int page = pages.open(path, &size);
  if (page < 0) return std::nullopt;
  entry_page entry;
  std::int64_t saved = 0;
  if (file_modified(page, &saved)) entry.details.saved = saved;
  // The buffer holds what may be read, never more: a huge page costs no more than its budget.
  const std::uint64_t readable = std::min(size, k_longest_read_page);
  char* bytes = alloc_or_stop(readable + 1);
  const bool read = read_page(pages, page, bytes, readable, reading, is_archive_file_name(path));
  entry.read = read;
  std::uint64_t have = reading.bytes_read;
  bool whole = have >= size;
  if (read && !whole && size <= k_longest_counted_page) {
    whole = read_more(pages, page, bytes, size, &have);
  }
  if (read) {
    std::string_view text(bytes, static_cast<std::size_t>(std::min(have, size)));
    // An archive's details are in its HTML part, decoded, as its row is.
    const mhtml_part* html = reading.in_html_part ? &reading.html : nullptr;
    const std::string_view markup = html != nullptr ? std::string_view(html->bytes) : text;
    const std::string_view image =
        row_image ? *row_image : std::string_view(reading.result.image_name);
    find_address(before_first_comment(markup), image, &entry.details);
    if (whole) entry.details.replies = count_replies(markup);
    if (wanted && !image.empty() && wanted(image)) {
      std::string thumbnail;
      mhtml_status status = embedded_thumbnail(text, whole, html, image, thumbnail);
      // An archive read only as far as its row needed: on to its thumbnail's part, in pieces
      // that double what was read, by k_longest_counted_page at the most.
      const std::uint64_t limit = std::min(readable, have + k_longest_counted_page);
      while (status == mhtml_status::need_more && !whole && have < limit) {
        const std::uint64_t before = have;
        const std::uint64_t want = std::min(limit, have * 2);
        if (!read_more(pages, page, bytes, want, &have)) break;
        whole = have >= size || have - before < want - before;
        text = std::string_view(bytes, static_cast<std::size_t>(have));
        status = embedded_thumbnail(text, whole, html, image, thumbnail);
      }
      if (status == mhtml_status::found) entry.thumbnail = std::move(thumbnail);
    }
  }
  pages.close(page);
  std::free(bytes);
  return entry;
}
