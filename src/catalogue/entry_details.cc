// The details of a page's entry. Every search is bounded by the bytes it is given and runs once
// over them, so a page costs the catalogue a time in proportion to its size.
#include "catalogue/entry_details.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "catalogue/markup.h"
#include "text/ascii.h"

namespace {

struct split_address {
  std::string_view host;
  std::string_view path;  // from its first "/", without query or fragment
};

std::optional<split_address> split_url(std::string_view url) {
  std::size_t at = 0;
  if (folded_at(url, 0, "https://")) {
    at = 8;
  } else if (folded_at(url, 0, "http://")) {
    at = 7;
  } else {
    return std::nullopt;
  }
  url = url.substr(0, std::min(url.find('?'), url.find('#')));
  const std::size_t slash = url.find('/', at);
  if (slash == std::string_view::npos || slash == at) return std::nullopt;
  const std::string_view host = url.substr(at, slash - at);
  // The bytes an address may hold here: printable ASCII. A host or folder in another encoding is
  // one the catalogue cannot tell the characters of, and is left out.
  if (!std::all_of(host.begin(), host.end(), is_visible_ascii)) return std::nullopt;
  return split_address{.host = host, .path = url.substr(slash)};
}

// "host/folder" for the path's "/folder/<marker>/" (the last such), the rest after it in `rest`.
std::optional<std::string> board_before(const split_address& address, std::string_view marker,
                                        std::string_view* rest) {
  const std::size_t at = address.path.rfind(marker);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::size_t folder_start = address.path.rfind('/', at - 1) + 1;
  const std::string_view folder = address.path.substr(folder_start, at - folder_start);
  if (folder.empty() || !std::all_of(folder.begin(), folder.end(), is_visible_ascii)) {
    return std::nullopt;
  }
  *rest = address.path.substr(at + marker.size());
  return std::string(address.host) + "/" + std::string(folder);
}

// <!-- saved from url=(0043)https://... -->, which browsers put at the top of a saved page.
std::optional<std::string_view> saved_from_url(std::string_view head) {
  constexpr std::string_view k_mark = "<!-- saved from url=(";
  const std::size_t at = find_folded(head, k_mark);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + k_mark.size();
  while (i < head.size() && is_digit(head[i])) ++i;
  if (i >= head.size() || head[i] != ')') return std::nullopt;
  return address_at(head, i + 1);
}

std::optional<std::string_view> canonical_link(std::string_view head) {
  // The next tag is looked for after this one's end: a tag holds no other, and each byte of the
  // head is looked at once.
  std::string_view tag;
  for (std::size_t at = find_folded(head, "<link"); at != std::string_view::npos;
       at = find_folded(head, "<link", at + tag.size())) {
    tag = tag_at(head, at);
    const std::optional<std::string_view> rel = attribute(tag, "rel");
    if (!rel || rel->size() != 9 || !folded_at(*rel, 0, "canonical")) continue;
    if (const std::optional<std::string_view> href = attribute(tag, "href")) return href;
  }
  return std::nullopt;
}

// The value of the first line "url: ..." of `comment` that `starts_line` accepts the start of.
std::optional<std::string_view> url_line(std::string_view comment,
                                         bool (*starts_line)(std::string_view, std::size_t)) {
  for (std::size_t at = comment.find("url:"); at != std::string_view::npos;
       at = comment.find("url:", at + 1)) {
    std::size_t line = at;
    while (line > 0 && (comment[line - 1] == ' ' || comment[line - 1] == '\t')) --line;
    if (!starts_line(comment, line)) continue;
    std::size_t value = at + 4;
    while (value < comment.size() && (comment[value] == ' ' || comment[value] == '\t')) ++value;
    return address_at(comment, value);
  }
  return std::nullopt;
}

bool after_line_end(std::string_view comment, std::size_t at) {
  return at == 0 || comment[at - 1] == '\n' || comment[at - 1] == '\r';
}

bool after_comment_open(std::string_view comment, std::size_t at) {
  return at >= 4 && comment.substr(at - 4, 4) == "<!--";
}

// A line " url: https://..." inside a comment, as a single-file save heads the page with. Each
// comment is read once: a "<!--" inside one opens nothing, though a "url:" right after one counts
// as beginning a line, after every line of the comment itself.
std::optional<std::string_view> single_file_url(std::string_view head) {
  for (std::size_t open = find_folded(head, "<!--"); open != std::string_view::npos;) {
    const std::size_t close = find_folded(head, "-->", open + 4);
    const std::string_view comment = head.substr(
        open + 4, close == std::string_view::npos ? std::string_view::npos : close - open - 4);
    if (std::optional<std::string_view> url = url_line(comment, after_line_end)) return url;
    if (std::optional<std::string_view> url = url_line(comment, after_comment_open)) return url;
    if (close == std::string_view::npos) break;
    open = find_folded(head, "<!--", close + 3);
  }
  return std::nullopt;
}

}  // namespace

std::optional<thread_address> address_of_thread(std::string_view url) {
  const std::optional<split_address> address = split_url(url);
  if (!address) return std::nullopt;
  std::string_view rest;
  std::optional<std::string> board = board_before(*address, "/res/", &rest);
  if (!board) return std::nullopt;
  std::size_t digits = 0;
  while (digits < rest.size() && is_digit(rest[digits])) ++digits;
  const std::string_view extension = rest.substr(digits);
  if (digits == 0 || (extension != ".htm" && extension != ".html")) return std::nullopt;
  return thread_address{.board = std::move(*board), .thread = std::string(rest.substr(0, digits))};
}

std::optional<std::string> board_of_file(std::string_view url) {
  const std::optional<split_address> address = split_url(url);
  if (!address) return std::nullopt;
  std::string_view rest;
  std::optional<std::string> board = board_before(*address, "/src/", &rest);
  if (!board || rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  return board;
}

std::string_view before_first_comment(std::string_view page) {
  return page.substr(0, find_folded(page, "blockquote"));
}

void find_address(std::string_view head, std::string_view image_name, entry_details* details) {
  for (const auto& source : {saved_from_url, canonical_link, single_file_url}) {
    const std::optional<std::string_view> url = source(head);
    if (!url) continue;
    if (std::optional<thread_address> address = address_of_thread(*url)) {
      details->board = std::move(address->board);
      details->thread = std::move(address->thread);
      break;
    }
  }
  if (image_name.empty()) return;
  // The opening file: the first place the image name stands with its extension, as the scanner
  // took it, and the address around it.
  const std::size_t at = head.find(std::string(image_name) + ".");
  if (at == std::string_view::npos) return;
  const std::size_t extension = at + image_name.size() + 1;
  for (const std::string_view video : {"webm", "mp4"}) {
    const std::size_t end = extension + video.size();
    if (folded_at(head, extension, video) &&
        (end == head.size() || !std::isalnum(static_cast<unsigned char>(head[end])))) {
      details->video = true;
    }
  }
  if (!details->board.empty()) return;
  std::size_t start = at;
  while (start > 0 && !ends_address(head[start - 1]) && head[start - 1] != '=' &&
         head[start - 1] != '(') {
    --start;
  }
  if (std::optional<std::string> board = board_of_file(address_at(head, start))) {
    details->board = std::move(*board);
  }
}

long count_replies(std::string_view page) {
  long posts = 0;
  for (std::size_t at = find_folded(page, "<blockquote"); at != std::string_view::npos;
       at = find_folded(page, "<blockquote", at + 11)) {
    const std::size_t after = at + 11;
    if (after == page.size() || is_space(page[after]) || page[after] == '>') ++posts;
  }
  return posts == 0 ? -1 : posts - 1;
}

std::optional<std::string_view> opening_thumbnail_tag(std::string_view head,
                                                      std::string_view image_name) {
  if (image_name.empty()) return std::nullopt;
  const std::string file = std::string(image_name) + ".";
  // The next <img> and </a> after a link are searched for once and kept while they lie beyond
  // the next link, so that many links cost one pass over the head.
  std::size_t image = 0;
  std::size_t close = 0;
  bool image_known = false;
  bool close_known = false;
  std::string_view tag;
  for (std::size_t at = find_tag(head, "<a", 0); at != std::string_view::npos;
       at = find_tag(head, "<a", at + tag.size())) {
    tag = tag_at(head, at);
    const std::optional<std::string_view> href = attribute(tag, "href");
    if (!href || href->find(file) == std::string_view::npos) continue;
    const std::size_t inside = at + tag.size();
    if (!image_known || image < inside) {
      image = find_tag(head, "<img", inside);
      image_known = true;
    }
    if (image == std::string_view::npos) return std::nullopt;
    if (!close_known || close < inside) {
      close = find_tag(head, "</a", inside);
      close_known = true;
    }
    if (close < image) continue;  // a link of text, such as the file's name
    return whole_tag_at(head, image);
  }
  return std::nullopt;
}

std::optional<std::string> opening_thumbnail_src(std::string_view head,
                                                 std::string_view image_name) {
  const std::optional<std::string_view> tag = opening_thumbnail_tag(head, image_name);
  const std::optional<std::string_view> src = tag ? attribute(*tag, "src") : std::nullopt;
  if (!src || src->empty()) return std::nullopt;
  return without_amp(*src);
}
