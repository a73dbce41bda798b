// What a catalogue entry shows of its thread beyond the row: the board and thread number from the
// page's address, the number of replies, whether the opening file is a video, and when the page
// was saved. Found by matching bytes, as the scanner finds the row's, in pages of every layout the
// boards have used (the old table layout, the current div.thre); what is not there is left out,
// never guessed. And, from the same reading, the thumbnail that a page saved as one file carries
// inside it.
#ifndef MORIVANE_CATALOGUE_PAGE_FACTS_H_
#define MORIVANE_CATALOGUE_PAGE_FACTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reading/read_page.h"
#include "text/mime.h"

// Pages up to this size are read whole, to count their replies; a larger one is read only as far
// as its row needs, and its replies are left out. Thread pages are a few megabytes at the most.
inline constexpr std::uint64_t k_longest_counted_page = std::uint64_t{16} * 1024 * 1024;

struct page_facts {
  std::string board;                  // "host/folder" (may.2chan.net/b), printable ASCII, or empty
  std::string thread;                 // the thread's number, digits, or empty
  long replies = -1;                  // the posts after the first, or -1 when unknown
  bool video = false;                 // the opening file is a .webm or an .mp4
  std::optional<std::int64_t> saved;  // the page's modification time, ms since the epoch
};

struct thread_address {
  std::string board;
  std::string thread;
};

// The board and thread of an absolute http(s) address of a thread page,
// http(s)://host/.../folder/res/digits.htm (or .html), query and fragment aside.
std::optional<thread_address> address_of_thread(std::string_view url);

// The board of an absolute http(s) address of a thread's file, http(s)://host/.../folder/src/name.
std::optional<std::string> board_of_file(std::string_view url);

// The page's address, first found first: the browser's "saved from url" comment, a
// <link rel="canonical" href=...>, a single-file save's "url:" comment; each only when it is a
// thread's address. Without one, the board alone from the link of the opening file, the one named
// by `image_name` (13 digits and a dot), which also tells whether it is a video. Looked for in
// `head`, the page up to its first BLOCKQUOTE.
void find_address(std::string_view head, std::string_view image_name, page_facts* facts);

// The posts of the page after the first, one <blockquote> each; -1 when it has none.
long count_replies(std::string_view page);

// The page's bytes before its first BLOCKQUOTE (any letter case), where its address and its opening
// file are: all of them when it has none.
std::string_view page_head(std::string_view page);

// The address of the thumbnail the opening post shows: the src of the first <img> inside a link
// (<a href>) to the opening file, the one named by `image_name` (13 digits, which the link's
// address holds followed by a dot), in `head`, with &amp; read as "&". nullopt when no link to the
// opening file holds an image with a src.
std::optional<std::string> opening_thumbnail_src(std::string_view head,
                                                 std::string_view image_name);

// `reference` resolved against the absolute address `base` (RFC 3986, 5.2), its fragment left
// off: as it stands when it has a scheme of its own, or when `base` has none.
std::string resolve_address(std::string_view base, std::string_view reference);

// The bytes of a data: URI whose data is base64 ("data:image/jpeg;base64,/9j/..."), whatever its
// media type; false for any other URI, and for base64 that does not decode.
bool data_uri_bytes(std::string_view uri, std::string& bytes);

// The thumbnail a page saved as one file carries inside it, the opening post's (see
// opening_thumbnail_src): the bytes of its data: URI (a single-file HTML save), or in an archive
// the part at its address resolved against the HTML part's location (an MHTML save). `file` is
// the page's bytes read so far, all of them when `whole`; `html` is its HTML part, decoded, when
// it is an archive that has one, otherwise nullptr, and the page is `file` itself. need_more when
// the archive's part is not whole in the bytes given; `bytes` is set only when found.
mhtml_status carried_thumbnail(std::string_view file, bool whole, const mhtml_part* html,
                               std::string_view image_name, std::string& bytes);

// What the catalogue takes from a page beside its facts: the thumbnail it carries inside, looked
// for only when `wanted` says the catalogue needs one for the page's image name.
struct carried_request {
  std::function<bool(std::string_view image_name)> wanted;
  bool found = false;
  std::string bytes;  // when found
};

// Reads the page `path` once: the scan its row needs, as the tool reads it, and on to the page's
// end when it is no longer than k_longest_counted_page, for its facts. The facts' opening file is
// `row_image` when the page has a row file, otherwise the scan's. With `carried`, the thumbnail
// the page carries is taken from those same bytes; only an archive longer than that, whose
// thumbnail lies after what was read, is read on for it, by k_longest_counted_page at the most.
// False when the page cannot be opened or read.
bool read_page_once(const std::string& path, std::optional<std::string_view> row_image,
                    page_reading* reading, page_facts* facts, carried_request* carried = nullptr);

#endif  // MORIVANE_CATALOGUE_PAGE_FACTS_H_
