// MIME decoding for thread pages a browser saved as one MHTML file (.mht, .mhtml): the two transfer
// encodings, quoted-printable and base64, and a walk of the archive's parts by their boundary to
// the page's HTML or to one image. Plain functions on bytes. The walk works on the bytes read so
// far of a file as well as on the whole file, and says when it needs more, so that a large archive
// is read only as far as the part wanted.
#ifndef MORIVANE_TEXT_MIME_H_
#define MORIVANE_TEXT_MIME_H_

#include <string>
#include <string_view>

// Appends the quoted-printable text `encoded`, decoded, to `out`: `=XX` (hex digits of either
// case) is that byte, `=` before a line end (CR LF or LF, after optional spaces and tabs) or at the
// end of the text is a soft line break and gives nothing, spaces and tabs at a line's end are
// dropped, line ends stay as they are. A `=` that begins neither is kept as it stands, as is every
// other byte. Never fails; the result is never longer than `encoded`.
void quoted_printable_decode(std::string_view encoded, std::string& out);

// Appends the base64 text `encoded` (the standard alphabet, `=` padding), decoded, to `out`.
// Spaces, tabs and line ends anywhere are ignored. False, with `out` as it was, on a byte outside
// the alphabet, a length that is not whole groups of four, or padding misplaced.
bool base64_decode(std::string_view encoded, std::string& out);

enum class mhtml_status {
  none,       // not an MHTML archive, or no such part, or it cannot be decoded: use the plain bytes
  need_more,  // the part is not complete in the bytes given: read on and ask again
  found,      // the part, decoded
};

struct mhtml_part {
  std::string bytes;         // decoded from its transfer encoding, its own bytes otherwise
  std::string content_type;  // type/subtype in lower case ("text/html", "image/jpeg")
  std::string charset;       // the Content-Type's charset parameter as written; empty when none
  std::string location;      // its Content-Location, unfolded; empty when none
};

// The page in an MHTML archive: the first text/html part of a multipart/related message, or the
// body of a message that is a single text/html part. `archive` is the start of the file, all of it
// when `whole`. A prefix gets need_more until the HTML part's closing boundary is in it (a single
// part: until the file is whole); with the whole file, a part whose boundary never closes runs to
// the end of the file, and a base64 group cut short there gives the bytes it holds. An answer other
// than need_more is the one the whole file gets. `part` is set only when found.
mhtml_status mhtml_html_part(std::string_view archive, bool whole, mhtml_part& part);

// The first part of an MHTML archive whose Content-Location is `location` exactly, or, for a
// location `cid:X`, whose Content-ID is <X>; read on a prefix as mhtml_html_part reads it.
mhtml_status mhtml_part_at(std::string_view archive, bool whole, std::string_view location,
                           mhtml_part& part);

#endif  // MORIVANE_TEXT_MIME_H_
