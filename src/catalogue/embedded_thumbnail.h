// The thumbnail a page saved as one file holds inside it, the opening post's: the bytes of its
// data: URI in a single-file HTML save, of the element of the page its <img> names by id or of the
// <template> named after it in a save that keeps its images apart from them, or in an MHTML
// archive the part at its address.
#ifndef MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
#define MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_

#include <string>
#include <string_view>

#include "text/mime.h"

// The opening post's thumbnail (see opening_thumbnail_tag) as the page holds it: the bytes of the
// data: URI that is its src; for a src "#id", those of the first element of the page with that
// id; for an empty src or none, those of the first <template> whose id names the thumbnail (its
// image name followed by "s.", as in "embed:https://.../thumb/<image name>s.jpg"). A <template>'s
// content is the data: URI (blanks and line breaks around and inside its base64 allowed) or holds
// an <img> whose src is one; any other element's src is one. Otherwise, in an archive, the part
// at its address resolved against the HTML part's location. `page` is the page; for an archive,
// `archive` is its index, whose HTML part is found and is the page (archive->html.bytes), and
// `reread` reads a part the index passed before it was asked for again; for a page that is no
// archive, `archive` is nullptr. need_more while the archive's part is not whole in the bytes fed
// to the index, or, for a page that is no archive, while the element it is kept in is not found
// or runs to the end of `page`, which may be the start of the page only: give more of it and ask
// again (once the page is whole, need_more is none). What a start of the page past its first
// BLOCKQUOTE finds is what the whole page finds. `bytes` is set only when found.
mhtml_status embedded_thumbnail(std::string_view page, mime_index* archive,
                                std::string_view image_name, const mime_reread& reread,
                                std::string& bytes);

#endif  // MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
