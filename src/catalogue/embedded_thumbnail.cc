// The thumbnail a page saved as one file holds inside it.
#include "catalogue/embedded_thumbnail.h"

#include <optional>

#include "catalogue/entry_details.h"
#include "text/ascii.h"
#include "text/url.h"

mhtml_status embedded_thumbnail(std::string_view page, mime_index* archive,
                                std::string_view image_name, const mime_reread& reread,
                                std::string& bytes) {
  const std::optional<std::string> src =
      opening_thumbnail_src(before_first_comment(page), image_name);
  if (!src) return mhtml_status::none;
  if (folded_at(*src, 0, "data:")) {
    return data_uri_bytes(*src, bytes) ? mhtml_status::found : mhtml_status::none;
  }
  if (archive == nullptr) return mhtml_status::none;
  const mhtml_status status =
      mime_part_at(*archive, resolve_address(archive->html.location, *src), reread);
  if (status == mhtml_status::found) bytes = archive->located.bytes;
  return status;
}
