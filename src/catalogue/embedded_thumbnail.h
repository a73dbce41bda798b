// The thumbnail a page saved as one file holds inside it, the opening post's: the bytes of its
// data: URI in a single-file HTML save, or in an MHTML archive the part at its address.
#ifndef MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
#define MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_

#include <string>
#include <string_view>

#include "text/mime.h"

// The opening post's thumbnail (see opening_thumbnail_src) as the page holds it: the bytes of its
// data: URI, or in an archive the part at its address resolved against the HTML part's location.
// `file` is the page's bytes read so far, all of them when `whole`; `html` is its HTML part,
// decoded, when it is an archive that has one, otherwise nullptr, and the page is `file` itself.
// need_more when the archive's part is not whole in the bytes given; `bytes` is set only when
// found.
mhtml_status embedded_thumbnail(std::string_view file, bool whole, const mhtml_part* html,
                                std::string_view image_name, std::string& bytes);

#endif  // MORIVANE_CATALOGUE_EMBEDDED_THUMBNAIL_H_
