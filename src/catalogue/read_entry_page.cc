// Reading a page for its catalogue entry. The row's reading comes first, as morivane's; the rest
// of the page is then read into the same buffer, so that no byte is read twice, and an archive's
// HTML part is the one that reading decoded. An archive is read on through the index that reading
// left, in the same pieces into the same buffer of one piece.
#include "catalogue/read_entry_page.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "catalogue/embedded_thumbnail.h"
#include "catalogue/post_text.h"
#include "common/fatal.h"
#include "platform/platform.h"
#include "scanner/page_charset.h"
#include "scanner/read_pieces.h"
#include "text/page_names.h"

namespace {

using page_buffer = std::unique_ptr<char, decltype(&std::free)>;

// The page open for reading, closed however the reading ends: on a worker thread an allocation
// that fails throws out of it (defer_allocation_failures_on_this_thread).
struct open_page {
  page_access& pages;
  int page;
  open_page(page_access& access, int opened) : pages(access), page(opened) {}
  open_page(const open_page&) = delete;
  open_page& operator=(const open_page&) = delete;
  ~open_page() { pages.close(page); }
};

// The facts of the page's posts into its details.
void take_posts(post_facts posts, entry_details& details) {
  details.replies = posts.replies;
  details.deleted = posts.deleted;
  details.state = posts.state;
  details.expires = std::move(posts.expires);
}

// Reads an archive's next piece, up to `limit` at the most, into `buffer` and feeds it to the
// index, which is told the file ends there when the piece reaches `readable`, all of the archive
// that is read, or the file shrank. Every piece fits the buffer, which holds the largest. False
// on a read error.
bool feed_next_piece(page_access& pages, int page, char* buffer, std::uint64_t readable,
                     std::uint64_t limit, mime_index& index) {
  const std::uint64_t have = index.fed;
  const std::uint64_t want = std::min(limit, next_archive_piece_end(have, readable));
  std::uint64_t got = 0;
  if (!pages.read(page, buffer, want - have, &got)) return false;
  mime_feed(index, std::string_view(buffer, static_cast<std::size_t>(got)));
  if (have + got >= readable || got < want - have) mime_finish(index);
  return true;
}

// An archive's details from its HTML part, and the thumbnail it holds: the archive (of `size`
// bytes, `readable` of them read at the most) is read on, in the pieces it was read in, into
// `buffer`, until the part is whole (the row's reading stops once its scan of the part's start is
// final) and then until the thumbnail's part is. False when a read fails before the part is whole.
bool archive_entry(page_access& pages, int page, std::uint64_t size, std::uint64_t readable,
                   char* buffer, mime_index& index, std::string_view image,
                   const wants_thumbnail& wanted, entry_page& entry) {
  // The index needs more only while it has not been told the file's end.
  mhtml_status status = mime_html_part(index);
  while (status == mhtml_status::need_more &&
         feed_next_piece(pages, page, buffer, readable, readable, index)) {
    status = mime_html_part(index);
  }
  // The part's start decoded as lines of text can fail to decode no more than the whole part can.
  if (status != mhtml_status::found) return false;
  const std::string_view html = index.html.bytes;
  const bool utf8 = page_is_utf8_declared(html.data(), html.size(), index.html.charset);
  // Where the archive says the page was saved from, else where its HTML part says it came from:
  // the first of the two that is a thread's address (browsers write the same in both).
  const std::string& location =
      address_of_thread(index.snapshot_location) ? index.snapshot_location : index.html.location;
  find_address(before_first_comment(html), image, location, utf8, &entry.details);
  if (size <= k_longest_counted_page) take_posts(read_posts(html, utf8), entry.details);
  entry.posts = posts_string(page_posts(html, utf8, true));
  if (!wanted || image.empty() || !wanted(image)) return true;
  // A part passed before its address was known is read again, and the reading goes on where it
  // was, after what the index took.
  const mime_reread reread = [&](std::uint64_t offset, std::uint64_t count, std::string& bytes) {
    std::uint64_t got = 0;
    bytes.resize(static_cast<std::size_t>(count));
    const bool read =
        pages.seek(page, offset) && pages.read(page, bytes.data(), count, &got) && got == count;
    return pages.seek(page, index.fed) && read;
  };
  std::string thumbnail;
  status = embedded_thumbnail(html, &index, image, reread, thumbnail);
  const std::uint64_t limit = readable <= k_longest_counted_page
                                  ? readable
                                  : std::min(readable, index.fed + k_longest_counted_page);
  while (status == mhtml_status::need_more && index.fed < limit &&
         feed_next_piece(pages, page, buffer, readable, limit, index)) {
    status = embedded_thumbnail(html, &index, image, reread, thumbnail);
  }
  if (status == mhtml_status::found) entry.thumbnail = std::move(thumbnail);
  return true;
}

}  // namespace

std::optional<entry_page> read_entry_page(const std::string& path,
                                          std::optional<std::string_view> row_image,
                                          const wants_thumbnail& wanted, page_reading& reading) {
  page_access& pages = platform_pages();
  std::uint64_t size = 0;
  const int page = pages.open(path, &size);
  if (page < 0) return std::nullopt;
  const open_page closed_at_end(pages, page);
  entry_page entry;
  std::int64_t saved = 0;
  if (file_modified(page, &saved)) entry.details.saved = saved;
  const auto image_of = [&] {
    return row_image ? *row_image : std::string_view(reading.result.image_name);
  };
  // What may be read, never more: a huge page costs no more than its budget.
  const std::uint64_t readable = std::min(size, k_longest_read_page);
  bool read = true;
  if (is_archive_file_name(path)) {
    // An archive's details are in its HTML part, decoded, as its row is; one that has none is read
    // again as a page.
    const page_buffer bytes(alloc_or_stop(page_buffer_bytes(readable, true)), &std::free);
    read = read_page(pages, page, bytes.get(), readable, reading, true);
    if (read && reading.in_html_part) {
      entry.read = archive_entry(pages, page, size, readable, bytes.get(), reading.archive,
                                 image_of(), wanted, entry);
      return entry;
    }
    read = read && pages.seek(page, 0);
  }
  // The buffer holds what may be read.
  page_buffer bytes(nullptr, &std::free);
  if (read) {
    bytes.reset(alloc_or_stop(readable + 1));
    read = read_page(pages, page, bytes.get(), readable, reading);
  }
  entry.read = read;
  std::uint64_t have = reading.bytes_read;
  bool whole = have >= size;
  if (read && !whole && size <= k_longest_counted_page) {
    whole = read_more(pages, page, bytes.get(), size, &have);
  }
  if (read) {
    const std::string_view text(bytes.get(), static_cast<std::size_t>(std::min(have, size)));
    const std::string_view image = image_of();
    // The buffer holds a zero after the bytes read, as the charset's search wants.
    bytes.get()[text.size()] = '\0';
    const bool utf8 = page_is_utf8(text.data(), text.size());
    find_address(before_first_comment(text), image, {}, utf8, &entry.details);
    if (whole) take_posts(read_posts(text, utf8), entry.details);
    entry.posts = posts_string(page_posts(text, utf8, whole));
    if (wanted && !image.empty() && wanted(image)) {
      std::string thumbnail;
      mhtml_status status = embedded_thumbnail(text, nullptr, image, {}, thumbnail);
      // A thumbnail the page keeps apart from its <img>, after the posts: a page too large to be
      // read whole is read on for it, into the same buffer, in growing pieces (each search is
      // made again over all that was read, about 1.3 times the page at the most), until it is
      // found or the page is read as far as it may be. Its replies stay left out, so that the
      // entry is the same whether cat/ had the thumbnail.
      while (status == mhtml_status::need_more && have < readable) {
        const std::uint64_t had = have;
        if (!read_more(pages, page, bytes.get(), next_piece_end(have, readable), &have) ||
            have == had) {
          break;
        }
        status = embedded_thumbnail(std::string_view(bytes.get(), static_cast<std::size_t>(have)),
                                    nullptr, image, {}, thumbnail);
      }
      if (status == mhtml_status::found) entry.thumbnail = std::move(thumbnail);
    }
  }
  return entry;
}
