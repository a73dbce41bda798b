// The thumbnail a page saved as one file holds inside it.
#include "catalogue/embedded_thumbnail.h"

#include <optional>
#include <utility>

#include "catalogue/entry_details.h"
#include "text/ascii.h"
#include "text/url.h"

mhtml_status embedded_thumbnail(std::string_view file, bool whole, const mhtml_part* html,
                                std::string_view image_name, std::string& bytes) {
  const std::string_view page = html != nullptr ? std::string_view(html->bytes) : file;
  const std::optional<std::string> src =
      opening_thumbnail_src(before_first_comment(page), image_name);
  if (!src) return mhtml_status::none;
  if (folded_at(*src, 0, "data:")) {
    return data_uri_bytes(*src, bytes) ? mhtml_status::found : mhtml_status::none;
  }
  if (html == nullptr) return mhtml_status::none;
  mhtml_part part;
  const mhtml_status status =
      mhtml_part_at(file, whole, resolve_address(html->location, *src), part);
  if (status == mhtml_status::found) bytes = std::move(part.bytes);
  return status;
}
