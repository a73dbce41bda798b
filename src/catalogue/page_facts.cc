// The facts of a page. Every search is bounded by the bytes it is given and runs once over them,
// so a page costs the catalogue a time in proportion to its size.
#include "catalogue/page_facts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/fatal.h"
#include "platform/platform.h"
#include "text/ascii.h"
#include "text/mime.h"
#include "text/page_names.h"

namespace {

// The first place from `from` on where `text` holds `lower` in any letter case, or npos. A first
// byte that is no letter is looked for with memchr, a letter byte by byte: both once over `text`.
std::size_t find_folded(std::string_view text, std::string_view lower, std::size_t from = 0) {
  const char first = lower[0];
  const bool letter = first >= 'a' && first <= 'z';
  for (std::size_t at = from; at < text.size(); ++at) {
    if (!letter) {
      const void* found = std::memchr(text.data() + at, first, text.size() - at);
      if (found == nullptr) return std::string_view::npos;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    } else if (lower_ascii(text[at]) != first) {
      continue;
    }
    if (folded_at(text, at, lower)) return at;
  }
  return std::string_view::npos;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The bytes an address may hold here: printable ASCII. A host or folder in another encoding is one
// the catalogue cannot tell the characters of, and is left out.
bool is_printable(char c) { return c > ' ' && c < '\x7F'; }

// An address as it stands in markup ends at a quote, a space or a tag's end.
bool ends_address(char c) {
  return is_space(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\0';
}

std::string_view address_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && !ends_address(text[end])) ++end;
  return text.substr(at, end - at);
}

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
  if (!std::all_of(host.begin(), host.end(), is_printable)) return std::nullopt;
  return split_address{.host = host, .path = url.substr(slash)};
}

// "host/folder" for the path's "/folder/<marker>/" (the last such), the rest after it in `rest`.
std::optional<std::string> board_before(const split_address& address, std::string_view marker,
                                        std::string_view* rest) {
  const std::size_t at = address.path.rfind(marker);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::size_t folder_start = address.path.rfind('/', at - 1) + 1;
  const std::string_view folder = address.path.substr(folder_start, at - folder_start);
  if (folder.empty() || !std::all_of(folder.begin(), folder.end(), is_printable)) {
    return std::nullopt;
  }
  *rest = address.path.substr(at + marker.size());
  return std::string(address.host) + "/" + std::string(folder);
}

// The value of the attribute `name` (lower case) in the tag `tag`, quoted or not; nullopt when
// the tag has none.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = find_folded(tag, name); at != std::string_view::npos;
       at = find_folded(tag, name, at + 1)) {
    if (at == 0 || !is_space(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const std::size_t end = tag.find(tag[i], i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return tag.substr(i + 1, end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && !is_space(tag[end]) && tag[end] != '>') ++end;
    return tag.substr(i, end - i);
  }
  return std::nullopt;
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

// The tag that begins at `at`, up to its '>' (one inside a quoted value ends nothing), however
// long: an <img> whose src is a data: URI runs to tens of kilobytes.
std::string_view whole_tag_at(std::string_view text, std::size_t at) {
  char quote = '\0';
  std::size_t end = at;
  for (; end < text.size(); ++end) {
    if (quote != '\0') {
      if (text[end] == quote) quote = '\0';
    } else if (text[end] == '"' || text[end] == '\'') {
      quote = text[end];
    } else if (text[end] == '>') {
      break;
    }
  }
  return text.substr(at, end - at);
}

// The same, at most k_longest_tag bytes, so that quotes left open cannot make the search run over
// the page again for every tag.
constexpr std::size_t k_longest_tag = 4096;

std::string_view tag_at(std::string_view text, std::size_t at) {
  return whole_tag_at(text.substr(0, std::min(text.size(), at + k_longest_tag)), at);
}

std::optional<std::string_view> canonical_link(std::string_view head) {
  for (std::size_t at = find_folded(head, "<link"); at != std::string_view::npos;
       at = find_folded(head, "<link", at + 1)) {
    const std::string_view tag = tag_at(head, at);
    const std::optional<std::string_view> rel = attribute(tag, "rel");
    if (!rel || rel->size() != 9 || !folded_at(*rel, 0, "canonical")) continue;
    if (const std::optional<std::string_view> href = attribute(tag, "href")) return href;
  }
  return std::nullopt;
}

// A line " url: https://..." inside a comment, as a single-file save heads the page with.
std::optional<std::string_view> single_file_url(std::string_view head) {
  for (std::size_t open = head.find("<!--"); open != std::string_view::npos;
       open = head.find("<!--", open + 4)) {
    const std::size_t close = head.find("-->", open + 4);
    const std::string_view comment = head.substr(
        open + 4, close == std::string_view::npos ? std::string_view::npos : close - open - 4);
    for (std::size_t at = comment.find("url:"); at != std::string_view::npos;
         at = comment.find("url:", at + 1)) {
      std::size_t line = at;
      while (line > 0 && (comment[line - 1] == ' ' || comment[line - 1] == '\t')) --line;
      if (line > 0 && comment[line - 1] != '\n' && comment[line - 1] != '\r') continue;
      std::size_t value = at + 4;
      while (value < comment.size() && (comment[value] == ' ' || comment[value] == '\t')) ++value;
      return address_at(comment, value);
    }
    if (close == std::string_view::npos) break;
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

std::string_view page_head(std::string_view page) {
  return page.substr(0, find_folded(page, "blockquote"));
}

void find_address(std::string_view head, std::string_view image_name, page_facts* facts) {
  for (const auto& source : {saved_from_url, canonical_link, single_file_url}) {
    const std::optional<std::string_view> url = source(head);
    if (!url) continue;
    if (std::optional<thread_address> address = address_of_thread(*url)) {
      facts->board = std::move(address->board);
      facts->thread = std::move(address->thread);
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
      facts->video = true;
    }
  }
  if (!facts->board.empty()) return;
  std::size_t start = at;
  while (start > 0 && !ends_address(head[start - 1]) && head[start - 1] != '=' &&
         head[start - 1] != '(') {
    --start;
  }
  if (std::optional<std::string> board = board_of_file(address_at(head, start))) {
    facts->board = std::move(*board);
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

namespace {

// The first tag `<name` (lower case) in `text` from `from` on: the name followed by a space, a '/'
// or the tag's end, so that "<a" is no "<abbr".
std::size_t find_tag(std::string_view text, std::string_view name, std::size_t from) {
  for (std::size_t at = find_folded(text, name, from); at != std::string_view::npos;
       at = find_folded(text, name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after == text.size() || is_space(text[after]) || text[after] == '/' || text[after] == '>') {
      return at;
    }
  }
  return std::string_view::npos;
}

// An attribute's value with &amp; read as "&", the one reference an address in markup holds.
std::string without_amp(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t at = 0; at < value.size(); ++at) {
    out += value[at];
    if (value[at] == '&' && folded_at(value, at + 1, "amp;")) at += 4;
  }
  return out;
}

// Where an address's scheme ends (its ':'), or npos when it has none: a letter, then letters,
// digits, '+', '-' or '.', then the colon.
std::size_t scheme_end(std::string_view address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) {
    return std::string_view::npos;
  }
  for (std::size_t at = 1; at < address.size(); ++at) {
    const char c = address[at];
    if (c == ':') return at;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
  }
  return std::string_view::npos;
}

// A path with its "." and ".." segments taken out (RFC 3986, 5.2.4).
std::string without_dot_segments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./") || path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const std::size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      const std::size_t next = path.find('/', 1);
      const std::size_t length = next == std::string_view::npos ? path.size() : next;
      out += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> opening_thumbnail_src(std::string_view head,
                                                 std::string_view image_name) {
  if (image_name.empty()) return std::nullopt;
  const std::string file = std::string(image_name) + ".";
  // The next <img> and </a> after a link are searched for once and kept while they lie beyond
  // the next link, so that many links cost one pass over the head.
  std::size_t image = 0;
  std::size_t close = 0;
  bool image_known = false;
  bool close_known = false;
  for (std::size_t at = find_tag(head, "<a", 0); at != std::string_view::npos;
       at = find_tag(head, "<a", at + 2)) {
    const std::string_view tag = tag_at(head, at);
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
    const std::optional<std::string_view> src = attribute(whole_tag_at(head, image), "src");
    if (!src || src->empty()) return std::nullopt;
    return without_amp(*src);
  }
  return std::nullopt;
}

std::string resolve_address(std::string_view base, std::string_view reference) {
  reference = reference.substr(0, reference.find('#'));
  const std::size_t base_scheme = scheme_end(base);
  if (scheme_end(reference) != std::string_view::npos || base_scheme == std::string_view::npos) {
    return std::string(reference);
  }
  base = base.substr(0, base.find('#'));
  const std::string_view scheme = base.substr(0, base_scheme + 1);  // with its colon
  std::string_view rest = base.substr(base_scheme + 1);
  std::string_view authority;
  if (rest.starts_with("//")) {
    const std::size_t end = rest.find_first_of("/?", 2);
    authority = rest.substr(0, end);
    rest.remove_prefix(authority.size());
  }
  const std::string_view base_path = rest.substr(0, rest.find('?'));
  if (reference.starts_with("//")) return std::string(scheme) + std::string(reference);
  const std::size_t query = reference.find('?');
  const std::string_view path = reference.substr(0, query);
  const std::string_view tail =
      query == std::string_view::npos ? std::string_view() : reference.substr(query);
  std::string merged;
  if (path.empty()) {
    merged = base_path;
    if (tail.empty()) return std::string(scheme) + std::string(authority) + std::string(rest);
  } else if (path.front() == '/') {
    merged = without_dot_segments(path);
  } else {
    const std::size_t slash = base_path.rfind('/');
    if (slash != std::string_view::npos) {
      merged = base_path.substr(0, slash + 1);
    } else if (!authority.empty()) {
      merged = "/";
    }
    merged += path;
    merged = without_dot_segments(merged);
  }
  return std::string(scheme) + std::string(authority) + merged + std::string(tail);
}

bool data_uri_bytes(std::string_view uri, std::string& bytes) {
  if (!folded_at(uri, 0, "data:")) return false;
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos || comma < 12 || !folded_at(uri, comma - 7, ";base64")) {
    return false;
  }
  std::string decoded;
  if (!base64_decode(uri.substr(comma + 1), decoded)) return false;
  bytes = std::move(decoded);
  return true;
}

mhtml_status carried_thumbnail(std::string_view file, bool whole, const mhtml_part* html,
                               std::string_view image_name, std::string& bytes) {
  const std::string_view page = html != nullptr ? std::string_view(html->bytes) : file;
  const std::optional<std::string> src = opening_thumbnail_src(page_head(page), image_name);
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

namespace {

// The platform's pages, counting the bytes read: how far the scan took the page.
struct counted_pages final : page_access {
  page_access* pages = &platform_pages();
  std::uint64_t read_so_far = 0;

  int open(const std::string& name, std::uint64_t* size) override {
    return pages->open(name, size);
  }
  bool read(int page, char* buffer, std::uint64_t size, std::uint64_t* got) override {
    const bool read = pages->read(page, buffer, size, got);
    read_so_far += *got;
    return read;
  }
  void close(int page) override { pages->close(page); }
  char* allocate(std::uint64_t count) override { return pages->allocate(count); }
  void release(char* buffer) override { pages->release(buffer); }
};

}  // namespace

bool read_page_once(const std::string& path, std::optional<std::string_view> row_image,
                    page_reading* reading, page_facts* facts, carried_request* carried) {
  if (carried != nullptr) carried->found = false;
  counted_pages pages;
  std::uint64_t size = 0;
  const int page = pages.open(path, &size);
  if (page < 0) return false;
  *facts = {};
  std::int64_t saved = 0;
  if (page_modified(page, &saved)) facts->saved = saved;
  // The scan first, as the tool reads the page: in pieces until it has settled. Then, for a page
  // that is not too long, the rest of it after what was read, so that it is read once.
  char* bytes = alloc_or_stop(size + 1);
  const bool archive = is_archive_file_name(path);
  bool read = read_page(pages, page, bytes, size, *reading, archive);
  std::uint64_t have = pages.read_so_far;
  bool whole = have >= size;
  if (read && !whole && size <= k_longest_counted_page) {
    std::uint64_t got = 0;
    whole = read_page(page, bytes + have, size - have, &got);
    have += got;
  }
  if (read) {
    std::string_view text(bytes, static_cast<std::size_t>(std::min(have, size)));
    // An archive's facts are in its HTML part, decoded, as its row is.
    mhtml_part part;
    const bool in_part = archive && mhtml_html_part(text, whole, part) == mhtml_status::found;
    const std::string_view html = in_part ? std::string_view(part.bytes) : text;
    const std::string_view image =
        row_image ? *row_image : std::string_view(reading->result.image_name);
    find_address(page_head(html), image, facts);
    if (whole) facts->replies = count_replies(html);
    if (carried != nullptr && !image.empty() && carried->wanted(image)) {
      mhtml_status status =
          carried_thumbnail(text, whole, in_part ? &part : nullptr, image, carried->bytes);
      // An archive read only as far as its row needed: on to its thumbnail's part, in pieces
      // that double what was read, by k_longest_counted_page at the most.
      const std::uint64_t limit = std::min(size, have + k_longest_counted_page);
      while (status == mhtml_status::need_more && !whole && have < limit) {
        const std::uint64_t want = std::min(limit, have * 2);
        std::uint64_t got = 0;
        if (!read_page(page, bytes + have, want - have, &got)) break;
        whole = have + got >= size || got < want - have;
        have += got;
        text = std::string_view(bytes, static_cast<std::size_t>(have));
        status = carried_thumbnail(text, whole, &part, image, carried->bytes);
      }
      carried->found = status == mhtml_status::found;
    }
  }
  pages.close(page);
  std::free(bytes);
  return read;
}
