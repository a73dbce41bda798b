// The thumbnail a page saved as one file holds inside it, the opening post's: the bytes of its
// data: URI in a single-file HTML save, or in an MHTML archive the part at its address.
#ifndef MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
#define MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_

#include <string>
#include <string_view>

#include "text/mime.h"

// The opening post's thumbnail (see opening_thumbnail_src) as the page holds it: the bytes of its
// data: URI, or in an archive the part at its address resolved against the HTML part's location.
// `page` is the page; for an archive, `archive` is its index, whose HTML part is found and is the
// page (archive->html.bytes), and `reread` reads a part the index passed before it was asked for
// again; for a page that is no archive, `archive` is nullptr. need_more while the archive's part
// is not whole in the bytes fed to the index: feed it more and ask again. `bytes` is set only when
// found.
mhtml_status embedded_thumbnail(std::string_view page, mime_index* archive,
                                std::string_view image_name, const mime_reread& reread,
                                std::string& bytes);

#endif  // MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
