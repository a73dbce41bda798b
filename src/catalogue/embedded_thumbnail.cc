// The thumbnail a page saved as one file holds inside it. The elements a page keeps its images in
// are looked for in the whole page, not only its head: such a save puts them after the posts.
// Each search runs once over the page, so a page of tens of megabytes of images costs one pass.
#include "catalogue/embedded_thumbnail.h"

#include <algorithm>
#include <optional>

#include "catalogue/entry_details.h"
#include "catalogue/markup.h"
#include "text/ascii.h"
#include "text/url.h"

namespace {

constexpr std::size_t k_npos = std::string_view::npos;

// Whether the text at `at` stands as the value of an id attribute: " id=" before it, blanks
// around the "=" and a quote or none. Only the few bytes before it are looked at, so that an id
// that stands many times in the page's text (inside base64, say) costs little where it is no id.
bool is_id_value_at(std::string_view page, std::size_t at) {
  std::size_t i = at;
  if (i > 0 && (page[i - 1] == '"' || page[i - 1] == '\'')) --i;
  while (i > 0 && is_space(page[i - 1])) --i;
  if (i == 0 || page[i - 1] != '=') return false;
  --i;
  while (i > 0 && is_space(page[i - 1])) --i;
  return i >= 3 && folded_at(page, i - 2, "id") && is_space(page[i - 3]);
}

// Where the tag of the first element whose id is `id` begins in `page`; npos when none.
std::size_t element_with_id(std::string_view page, std::string_view id) {
  if (id.empty()) return k_npos;
  for (std::size_t at = page.find(id); at != k_npos; at = page.find(id, at + 1)) {
    if (!is_id_value_at(page, at)) continue;
    // The tag's start, no further back than a tag may be long.
    const std::size_t from = at - std::min(at, k_longest_tag);
    const std::size_t open = page.substr(from, at - from).rfind('<');
    if (open == k_npos) continue;
    if (attribute(tag_at(page, from + open), "id") == id) return from + open;
  }
  return k_npos;
}

// Where the first <template> whose id names the thumbnail of `image_name` begins; npos when none.
std::size_t template_naming(std::string_view page, std::string_view image_name) {
  const std::string thumbnail = std::string(image_name) + "s.";
  std::string_view tag;
  for (std::size_t at = find_tag(page, "<template", 0); at != k_npos;
       at = find_tag(page, "<template", at + tag.size())) {
    tag = tag_at(page, at);
    const std::optional<std::string_view> id = attribute(tag, "id");
    if (!id) continue;
    // The name whole, not the end of a longer run of digits.
    for (std::size_t name = id->find(thumbnail); name != k_npos;
         name = id->find(thumbnail, name + 1)) {
      if (name == 0 || !is_digit((*id)[name - 1])) return at;
    }
  }
  return k_npos;
}

struct element_image {
  std::optional<std::string_view> uri;  // the data: URI the element holds
  bool cut = false;  // the element runs to the end of the bytes: more of them may end it
};

// The data: URI in the element whose tag begins at `at`: a <template>'s content, the URI itself
// or the src of the first <img> in it; any other element's own src.
element_image data_uri_of_element(std::string_view page, std::size_t at) {
  const std::string_view tag = whole_tag_at(page, at);
  const std::size_t inside = at + tag.size() + 1;  // after its '>'
  if (inside > page.size()) return {.uri = std::nullopt, .cut = true};
  const auto data_uri = [](std::optional<std::string_view> src) {
    return src && folded_at(*src, 0, "data:") ? src : std::nullopt;
  };
  if (!folded_at(page, at, "<template")) return {.uri = data_uri(attribute(tag, "src"))};
  const std::size_t end = find_folded(page, "</template", inside);
  if (end == k_npos) return {.uri = std::nullopt, .cut = true};
  std::string_view content = page.substr(inside, end - inside);
  while (!content.empty() && is_space(content.front())) content.remove_prefix(1);
  if (folded_at(content, 0, "data:")) return {.uri = content};
  const std::size_t image = find_tag(content, "<img", 0);
  if (image == k_npos) return {};
  return {.uri = data_uri(attribute(whole_tag_at(content, image), "src"))};
}

}  // namespace

mhtml_status embedded_thumbnail(std::string_view page, mime_index* archive,
                                std::string_view image_name, const mime_reread& reread,
                                std::string& bytes) {
  const std::optional<std::string_view> image =
      opening_thumbnail_tag(before_first_comment(page), image_name);
  if (!image) return mhtml_status::none;
  const std::optional<std::string_view> value = attribute(*image, "src");
  const std::string src = value ? without_amp(*value) : std::string();
  if (folded_at(src, 0, "data:")) {
    return data_uri_bytes(src, bytes) ? mhtml_status::found : mhtml_status::none;
  }
  if (src.empty() || src.front() == '#') {
    // Kept apart from its <img>, somewhere in the page: the page that is no archive may be read
    // only as far as its head so far. A src that names an id has its element or none, so that
    // what a start of the page gives is what all of it gives.
    const mhtml_status not_here = archive == nullptr ? mhtml_status::need_more : mhtml_status::none;
    const std::size_t element = src.empty()
                                    ? template_naming(page, image_name)
                                    : element_with_id(page, std::string_view(src).substr(1));
    if (element == k_npos) return not_here;
    const element_image held = data_uri_of_element(page, element);
    if (held.cut) return not_here;
    return held.uri && data_uri_bytes(*held.uri, bytes) ? mhtml_status::found : mhtml_status::none;
  }
  if (archive == nullptr) return mhtml_status::none;
  const mhtml_status status =
      mime_part_at(*archive, resolve_address(archive->html.location, src), reread);
  if (status == mhtml_status::found) bytes = archive->located.bytes;
  return status;
}
