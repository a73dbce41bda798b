// MIME decoding for thread pages a browser saved as one MHTML file (.mht, .mhtml): the two transfer
// encodings, quoted-printable and base64, and an index of an archive's parts that grows as the
// file's bytes arrive. The index finds each part by its boundary and notes where it lies and what
// its headers say; it keeps the bytes of the part it is collecting (the page's HTML part, or a
// part at an address it was asked for) and nothing of the parts it passes over, and decodes a
// part when it is asked for once the part is whole. It never goes back over bytes it was given,
// so an archive read in pieces is walked once, however it is cut.
#ifndef MORIVANE_TEXT_MIME_H_
#define MORIVANE_TEXT_MIME_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends the quoted-printable text `encoded`, decoded, to `out`: `=XX` (hex digits of either
// case) is that byte, `=` before a line end (CR LF or LF, after optional spaces and tabs) or at the
// end of the text is a soft line break and gives nothing, spaces and tabs at a line's end are
// dropped, line ends stay as they are. A `=` that begins neither is kept as it stands, as is every
// other byte. Never fails; the result is never longer than `encoded`.
void quoted_printable_decode(std::string_view encoded, std::string& out);

// Appends the base64 text `encoded` (the standard alphabet, `=` padding), decoded, to `out`.
// Spaces, tabs and line ends anywhere are ignored. False, with `out` as it was, on a byte outside
// the alphabet, a length that is not whole groups of four, or padding misplaced. (A part of an
// archive in base64 is decoded more leniently: any byte outside the alphabet is ignored there.)
bool base64_decode(std::string_view encoded, std::string& out);

enum class mhtml_status {
  none,       // not an MHTML archive, or no such part, or it cannot be decoded: use the plain bytes
  need_more,  // the part is not whole in the bytes given: feed more and ask again
  found,      // the part, decoded
};

struct mhtml_part {
  std::string bytes;         // decoded from its transfer encoding, its own bytes otherwise
  std::string content_type;  // type/subtype in lower case ("text/html", "image/jpeg")
  std::string charset;       // the Content-Type's charset parameter as written; empty when none
  std::string location;      // its Content-Location, unfolded; empty when none
};

// The headers of a message or of one of its parts that the index reads, unfolded; the first of
// each name counts.
struct mime_headers {
  std::string type;      // Content-Type's type/subtype, lower case; empty when there is none
  std::string boundary;  // Content-Type's parameters, unquoted
  std::string charset;
  std::string encoding;           // Content-Transfer-Encoding, lower case
  std::string location;           // Content-Location
  std::string snapshot_location;  // Snapshot-Content-Location: where a saved page was saved from
  std::string content_id;         // Content-ID without its angle brackets
};

// One part of an archive, or the message itself when it is a single part: where it lies in the
// file (offsets from the file's start) and its headers.
struct mime_part_span {
  std::uint64_t start = 0;  // its header block, after the delimiter line before it
  std::uint64_t body = 0;   // its body, after the block's blank line
  std::uint64_t end = 0;    // the body's end, before the line end that goes with the next
                            // delimiter; set once `complete`
  bool complete = false;    // its end has been read
  bool to_end = false;      // no delimiter ends it: it runs to the end of the file, whose end
                            // may have cut it short (a base64 group cut there gives what it holds)
  bool kept = false;        // the index collected its body's bytes
  mime_headers headers;
};

// Where the walk is.
enum class mime_stage : unsigned char {
  top_headers,   // the message's own header block
  preamble,      // before the first delimiter
  part_headers,  // a part's header block
  part_body,     // a part's body
  single_body,   // the body of a message that is one part, which runs to the end of the file
  ended,         // past the close delimiter or the file's end: no part comes after
  not_mime,      // not an archive the walk can read: every lookup is none
};

// The header being read in a header block, and the block's headers so far.
struct mime_header_reader {
  mime_headers headers;
  std::string name;
  std::string value;
  bool in_header = false;
};

// Reads `count` bytes of the file from `offset` into `bytes` again, for a part that went by before
// it was asked for; false when they cannot be read.
using mime_reread =
    std::function<bool(std::uint64_t offset, std::uint64_t count, std::string& bytes)>;

// An archive's index, fed the file's bytes in order (mime_feed) and told where the file ends
// (mime_finish). What the walk found is for the caller to read; the rest is the walk's own.
struct mime_index {
  std::uint64_t fed = 0;              // bytes of the file given so far
  std::string boundary;               // of a multipart/related message
  std::vector<mime_part_span> parts;  // every part met, in order, a multipart's parts in its
                                      // place and not the multipart; the last may be unfinished
  mhtml_part html;                    // the HTML part, once mime_html_part has found it: the
                                      // caller may take it away, and mime_part_at then gives it
                                      // no more for the part's own address
  mhtml_part located;                 // the part at the address mime_part_at was asked for, once
                                      // found: likewise
  mime_stage stage = mime_stage::top_headers;
  std::string snapshot_location;  // the message's Snapshot-Content-Location, once its headers are
                                  // read; empty when it has none

  // The walk's own.
  std::vector<std::string> dashes;  // "--" and the boundary of each multipart the walk is in,
                                    // the message's first and the innermost last
  std::string line;                 // a line not yet ended: of a header block, or one that may yet
                                    // be a delimiter line
  std::string held;                 // a part's header line, read once the next line tells whether
                                    // it is the last before the part's end
  bool skipping_line = false;       // in a part's header block, a line that can be no header
  bool line_start = true;           // the next byte begins a line
  mime_header_reader reader;        // of the header block being read
  std::uint64_t part_start = 0;     // where the part whose header block is read begins
  std::string collecting;           // the bytes of the body being collected
  std::uint64_t body_seen = 0;      // bytes of the current body passed so far
  char last_two[2] = {0, 0};        // the current body's last two bytes passed (the latest second)
  std::string html_body;            // the HTML part's body, until it is decoded
  std::string html_start;           // the HTML part's start, decoded (mime_html_start)
  std::size_t html_start_raw = 0;   // the bytes of its body that html_start holds decoded
  std::string located_body;         // the located part's body, until it is decoded
  std::size_t html_at = SIZE_MAX;   // in `parts`: the first text/html part, once met
  std::size_t located_at = SIZE_MAX;  // the first part at the address asked for, once met
  bool locating = false;              // an address has been asked for
  std::string location;               // that address
  mhtml_status html_answer = mhtml_status::need_more;  // once given, the same for good
  mhtml_status located_answer = mhtml_status::need_more;
};

// The next `bytes` of the file, after those fed before.
void mime_feed(mime_index& index, std::string_view bytes);

// The file ends after the bytes fed: a part whose boundary never closes runs to the end, and a
// last line that could still have become a delimiter line is one, cut short.
void mime_finish(mime_index& index);

// The page in an archive: the first text/html part of a multipart/related message, depth-first
// through the multiparts inside it (multipart/alternative, as mail saved as .mht has), or the body
// of a message that is a single text/html part. Decoded into `index.html` the first time it is
// asked for once it is whole. need_more until then (a single part: until the file's end), and an
// answer other than need_more is the one the whole file gets.
mhtml_status mime_html_part(mime_index& index);

// The start of the HTML part, decoded, while the part is still being read: at least `length` bytes
// when the lines of it read so far give them, all they give otherwise, and all of the part once it
// is whole. The whole part, decoded, begins with it, so a scan that is final in it is the
// same in the part. Empty before any line of the part is read, and for a part in base64, which
// may yet fail to decode. Decoded once: mime_html_part goes on from it.
std::string_view mime_html_start(mime_index& index, std::size_t length);

// The first part at `location`, its Content-Location exactly or, for a location `cid:X`, the part
// whose Content-ID is <X>; decoded into `index.located`. The first call names the location, and
// from then on the walk keeps that part's bytes as they come; every later call must name the same.
// A part that went by before is read again through `reread`. Answers as mime_html_part does.
mhtml_status mime_part_at(mime_index& index, std::string_view location, const mime_reread& reread);

#endif  // MORIVANE_TEXT_MIME_H_
