// The details of a page's entry. Every search is bounded by the bytes it is given and runs once
// over them, so a page costs the catalogue a time in proportion to its size.
#include "catalogue/entry_details.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/markup.h"
#include "platform/platform.h"
#include "text/ascii.h"
#include "text/shift_jis_names.h"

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

// Whether `host` is a board server's kind of name: three labels or more, the first not "www",
// the last no number (an address in digits), no brackets; a port after it aside.
bool is_server_name(std::string_view host) {
  host = host.substr(0, host.find(':'));
  if (host.empty() || host.front() == '[') return false;
  const std::size_t first_dot = host.find('.');
  const std::size_t last_dot = host.rfind('.');
  if (first_dot == std::string_view::npos || first_dot == last_dot || first_dot == 0) return false;
  if (first_dot == 3 && equal_folded(host.substr(0, 3), "www")) return false;
  return !all_digits(host.substr(last_dot + 1));
}

bool is_folder(std::string_view folder) {
  return !folder.empty() && std::all_of(folder.begin(), folder.end(), is_visible_ascii);
}

// The folder of the path's "/folder/<marker>/" (the last such), the rest after it in `rest`, and
// the folder before it in `parent` (empty when there is none).
std::optional<std::string_view> folder_before(std::string_view path, std::string_view marker,
                                              std::string_view* rest, std::string_view* parent) {
  const std::size_t at = path.rfind(marker);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::size_t folder_start = path.rfind('/', at - 1) + 1;
  const std::string_view folder = path.substr(folder_start, at - folder_start);
  if (!is_folder(folder)) return std::nullopt;
  *rest = path.substr(at + marker.size());
  *parent = {};
  if (folder_start >= 2) {
    const std::size_t parent_start = path.rfind('/', folder_start - 2) + 1;
    *parent = path.substr(parent_start, folder_start - 1 - parent_start);
  }
  return folder;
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

// The thread's number in what follows "/res/" or "res/": digits and .htm or .html, nothing else.
std::optional<std::string_view> thread_number_of(std::string_view rest) {
  std::size_t digits = 0;
  while (digits < rest.size() && is_digit(rest[digits])) ++digits;
  const std::string_view extension = rest.substr(digits);
  if (digits == 0 || (extension != ".htm" && extension != ".html")) return std::nullopt;
  return rest.substr(0, digits);
}

// What the head's tags say of the thread: its title, its own first link to a thread's page (an
// absolute address gives the board too, a relative one, /b/res/n.htm or res/n.htm, the number
// alone, its folder naming no board server) and its reply form's
// <input type=hidden name=resto value="digits">, the thread the form replies to.
struct head_tags {
  std::string_view title;  // up to its </title>, or all that follows where none closes it
  std::optional<thread_address> link;
  std::optional<std::string_view> resto;
};

// A link's thread: the whole address's, or the number alone of a relative one.
std::optional<thread_address> thread_of_link(std::string_view href) {
  const std::string_view link = href.substr(0, std::min(href.find('?'), href.find('#')));
  if (std::optional<thread_address> address = address_of_thread(link)) return address;
  if (link.find("://") != std::string_view::npos || link.starts_with("//")) return std::nullopt;
  const std::size_t res = link.rfind("res/");
  if (res == std::string_view::npos || (res > 0 && link[res - 1] != '/')) return std::nullopt;
  const std::optional<std::string_view> number = thread_number_of(link.substr(res + 4));
  if (!number) return std::nullopt;
  return thread_address{.board = "", .thread = std::string(*number)};
}

// The head's tags: the first <title> always, the links and the resto field only when
// `want_thread`, the resto field only where no link gave the thread. Each is looked for by its
// tag's start (find_tag, which tests many places at once), the next from the end of the one
// before: a head of other tags is passed over fast.
head_tags read_head_tags(std::string_view head, bool want_thread) {
  head_tags found;
  if (const std::size_t at = find_tag(head, "<title", 0); at != std::string_view::npos) {
    const std::size_t start = at + whole_tag_at(head, at).size() + 1;
    if (start <= head.size()) {
      const std::string_view rest = head.substr(start);
      found.title = rest.substr(0, find_folded(rest, "</title"));
    }
  }
  if (!want_thread) return found;
  std::string_view tag;
  for (std::size_t at = find_tag(head, "<a", 0); at != std::string_view::npos && !found.link;
       at = find_tag(head, "<a", at + tag.size())) {
    tag = tag_at(head, at);
    if (const std::optional<std::string_view> href = attribute(tag, "href")) {
      found.link = thread_of_link(*href);
    }
  }
  if (found.link) return found;
  for (std::size_t at = find_tag(head, "<input", 0); at != std::string_view::npos;
       at = find_tag(head, "<input", at + tag.size())) {
    tag = tag_at(head, at);
    const std::optional<std::string_view> field = attribute(tag, "name");
    const std::optional<std::string_view> value = attribute(tag, "value");
    if (field && equal_folded(*field, "resto") && value && !value->empty() && value->size() <= 20 &&
        all_digits(*value)) {
      found.resto = value;
      break;
    }
  }
  return found;
}

// The opening post's number: the last "No." followed by digits before its comment, looked for
// back from the head's end, where the opening post is.
std::optional<std::string_view> opening_post_number(std::string_view head) {
  for (std::size_t at = head.rfind("No."); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : head.rfind("No.", at - 1)) {
    std::size_t end = at + 3;
    while (end < head.size() && is_digit(head[end])) ++end;
    if (end > at + 3 && end - at - 3 <= 20) return head.substr(at + 3, end - at - 3);
  }
  return std::nullopt;
}

// The opening file: the first place the image name stands with its extension, as the scanner
// took it, and the address around it, which gives the board where none is known yet.
void opening_file(std::string_view head, std::string_view image_name, entry_details* details) {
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

bool is_shift_jis_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The phrases the pages write their notes in, in Shift-JIS and in UTF-8.
struct phrase {
  std::string_view shift_jis;
  std::string_view utf8;
};

std::string_view in(const phrase& words, bool utf8) { return utf8 ? words.utf8 : words.shift_jis; }
// によって削除されました
constexpr phrase k_deleted_note = {
    "\x82\xC9\x82\xE6\x82\xC1\x82\xC4\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD",
    "\xE3\x81\xAB\xE3\x82\x88\xE3\x81\xA3\xE3\x81\xA6\xE5\x89\x8A\xE9\x99\xA4\xE3\x81\x95\xE3\x82"
    "\x8C\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F"};
// 頃消えます
constexpr phrase k_expires_at = {"\x8D\xA0\x8F\xC1\x82\xA6\x82\xDC\x82\xB7",
                                 "\xE9\xA0\x83\xE6\xB6\x88\xE3\x81\x88\xE3\x81\xBE\xE3\x81\x99"};
// もうすぐ消えます
constexpr phrase k_expiring_note = {
    "\x82\xE0\x82\xA4\x82\xB7\x82\xAE\x8F\xC1\x82\xA6\x82\xDC\x82\xB7",
    "\xE3\x82\x82\xE3\x81\x86\xE3\x81\x99\xE3\x81\x90\xE6\xB6\x88\xE3\x81\x88\xE3\x81\xBE\xE3\x81"
    "\x99"};
// 上限, に達しました
constexpr phrase k_limit = {"\x8F\xE3\x8C\xC0", "\xE4\xB8\x8A\xE9\x99\x90"};
constexpr phrase k_reached = {"\x82\xC9\x92\x42\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
                              "\xE3\x81\xAB\xE9\x81\x94\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3"
                              "\x81\x9F"};
// 該当記事がみつかりません
constexpr phrase k_not_found_note = {
    "\x8A\x59\x93\x96\x8B\x4C\x8E\x96\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82"
    "\xF1",
    "\xE8\xA9\xB2\xE5\xBD\x93\xE8\xA8\x98\xE4\xBA\x8B\xE3\x81\x8C\xE3\x81\xBF\xE3\x81\xA4\xE3\x81"
    "\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"};

// The first place from `from` on where `page` holds `words` (a phrase of k_...): by the fast
// search where the phrase has no ASCII letter byte, which it then finds as it stands; otherwise
// (a Shift-JIS second byte such as 達's 0x42 is one) by the plain search, as the fast one would
// fold it into another character.
std::size_t find_words(std::string_view page, std::string_view words, std::size_t from = 0) {
  if (std::none_of(words.begin(), words.end(), is_letter)) return find_folded(page, words, from);
  return page.find(words, from);
}

// The longest run of text between "上限" and "に達しました" that still makes one note.
constexpr std::size_t k_longest_limit_note = 32;

// The page's comments: where each opens, its <blockquote, in the page's order, and where each
// closes, its </blockquote (the page's end where none closes it), found only for the comments a
// note's words stand after, once each: a thread page has thousands of comments and few notes.
struct page_comments {
  std::string_view page;
  std::vector<std::size_t> opens;
  std::vector<std::size_t> closes;  // 0 until found: a comment closes after it opens
};

// The first comment that opens after `at`, as an index (their number when none).
std::size_t comment_after(const page_comments& comments, std::size_t at) {
  const auto found = std::upper_bound(comments.opens.begin(), comments.opens.end(), at);
  return static_cast<std::size_t>(found - comments.opens.begin());
}

// The comment that holds `at`, or npos when it stands outside every comment.
std::size_t comment_holding(page_comments& comments, std::size_t at) {
  const std::size_t after = comment_after(comments, at);
  if (after == 0) return std::string_view::npos;
  std::size_t& close = comments.closes[after - 1];
  if (close == 0) {
    close = std::min(find_folded(comments.page, "</blockquote", comments.opens[after - 1] + 11),
                     comments.page.size());
  }
  return at < close ? after - 1 : std::string_view::npos;
}

bool says_full(std::string_view page, page_comments& comments, bool utf8) {
  const std::string_view limit = in(k_limit, utf8);
  for (std::size_t at = find_words(page, limit); at != std::string_view::npos;
       at = find_words(page, limit, at + limit.size())) {
    // No tag in between: the words are one run of text, and so outside every comment too when
    // the first is. The run is tested first, which costs the fewest bytes.
    const std::string_view after = page.substr(at + limit.size(), k_longest_limit_note + 18);
    const std::size_t reached = after.find(in(k_reached, utf8));
    if (reached <= k_longest_limit_note &&
        after.substr(0, reached).find('<') == std::string_view::npos &&
        comment_holding(comments, at) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The time a <span class="cntd"> note outside the comments gives before 頃消えます, or nullopt when
// the page has no such note; empty when its words before 頃 are no time of printable ASCII. The
// words are looked for first, as most pages have none, and the span they stand in after: its tag
// is the last before them, as the note's text holds no other. That tag is looked for back only as
// far as the words before, so that each byte is looked at once, however often the words stand.
std::optional<std::string> expiry_span(std::string_view page, page_comments& comments, bool utf8) {
  const std::string_view words = in(k_expires_at, utf8);
  std::size_t from = 0;
  for (std::size_t note = find_words(page, words); note != std::string_view::npos;
       from = note + words.size(), note = find_words(page, words, from)) {
    const std::size_t open = page.substr(from, note - from).rfind('<');
    if (open == std::string_view::npos ||
        comment_holding(comments, note) != std::string_view::npos) {
      continue;
    }
    const std::size_t at = from + open;
    const std::string_view tag = tag_at(page.substr(0, note), at);
    const std::size_t start = at + tag.size() + 1;
    const std::size_t after = at + 5;
    if (!folded_at(page, at, "<span") || start > note ||
        !(is_space(page[after]) || page[after] == '>')) {
      continue;
    }
    const std::optional<std::string_view> kind = attribute(tag, "class");
    if (!kind || *kind != "cntd") continue;
    std::string_view time = page.substr(start, note - start);
    while (!time.empty() && is_space(time.front())) time.remove_prefix(1);
    while (!time.empty() && is_space(time.back())) time.remove_suffix(1);
    const bool printable = time.size() <= 24 && std::all_of(time.begin(), time.end(), [](char c) {
                             return is_visible_ascii(c) && c != '<' && c != '&' && c != '"';
                           });
    return printable ? std::string(time) : std::string();
  }
  return std::nullopt;
}

bool says_expiring(std::string_view page, page_comments& comments, bool utf8) {
  const std::string_view words = in(k_expiring_note, utf8);
  for (std::size_t at = find_words(page, words); at != std::string_view::npos;
       at = find_words(page, words, at + words.size())) {
    if (comment_holding(comments, at) == std::string_view::npos) return true;
  }
  return false;
}

// Whether the class list `classes` has the class "deleted".
bool has_deleted_class(std::string_view classes) {
  for (std::size_t at = classes.find("deleted"); at != std::string_view::npos;
       at = classes.find("deleted", at + 1)) {
    const std::size_t end = at + 7;
    if ((at == 0 || is_space(classes[at - 1])) &&
        (end == classes.size() || is_space(classes[end]))) {
      return true;
    }
  }
  return false;
}

// Marks in `deleted` the posts shown deleted: the comment after each <table> of the class
// "deleted" (the post that table holds), and each comment that says "...によって削除されました".
// Every "deleted" in the page (in any letter case, by the fast search) is looked at, and the tag it
// stands in found back from it, no further than the one before or a tag's longest.
void mark_deleted(std::string_view page, page_comments& comments, bool utf8,
                  std::vector<char>& deleted) {
  const std::string_view note = in(k_deleted_note, utf8);
  for (std::size_t at = find_words(page, note); at != std::string_view::npos;
       at = find_words(page, note, at + note.size())) {
    const std::size_t comment = comment_holding(comments, at);
    if (comment != std::string_view::npos) deleted[comment] = 1;
  }
  std::size_t from = 0;
  for (std::size_t at = find_folded(page, "deleted"); at != std::string_view::npos;
       from = at + 7, at = find_folded(page, "deleted", from)) {
    const std::size_t floor = std::max(from, at > k_longest_tag ? at - k_longest_tag : 0);
    const std::size_t open = page.substr(floor, at - floor).rfind('<');
    if (open == std::string_view::npos) continue;
    const std::size_t tag_start = floor + open;
    const std::size_t after = tag_start + 6;
    if (!folded_at(page, tag_start, "<table") || after >= page.size() ||
        !(is_space(page[after]) || page[after] == '>')) {
      continue;
    }
    const std::string_view tag = tag_at(page, tag_start);
    const std::optional<std::string_view> kind = attribute(tag, "class");
    if (tag_start + tag.size() <= at || !kind || !has_deleted_class(*kind)) continue;
    const std::size_t post = comment_after(comments, tag_start);
    if (post < comments.opens.size()) deleted[post] = 1;
  }
}

bool is_comment_open(std::string_view page, std::size_t at) {
  const std::size_t after = at + 11;
  return after == page.size() || is_space(page[after]) || page[after] == '>';
}

}  // namespace

std::string board_of_host(std::string_view host, std::string_view folder) {
  const std::string_view server = is_server_name(host) ? host.substr(0, host.find('.')) : host;
  std::string board(server);
  board.append("/").append(folder);
  return board;
}

std::optional<thread_address> address_of_thread(std::string_view url) {
  const std::optional<split_address> address = split_url(url);
  if (!address) return std::nullopt;
  std::string_view rest;
  std::string_view parent;
  const std::optional<std::string_view> folder =
      folder_before(address->path, "/res/", &rest, &parent);
  if (!folder) return std::nullopt;
  const std::optional<std::string_view> number = thread_number_of(rest);
  if (!number) return std::nullopt;
  return thread_address{.board = board_of_host(address->host, *folder),
                        .thread = std::string(*number)};
}

std::optional<std::string> board_of_file(std::string_view url) {
  const std::optional<split_address> address = split_url(url);
  if (!address) return std::nullopt;
  std::string_view rest;
  std::string_view parent;
  const std::optional<std::string_view> folder =
      folder_before(address->path, "/src/", &rest, &parent);
  if (!folder || rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  if (is_server_name(address->host) && is_folder(parent)) {
    std::string board(parent);
    board.append("/").append(*folder);
    return board;
  }
  return board_of_host(address->host, *folder);
}

std::string_view before_first_comment(std::string_view page) {
  return page.substr(0, find_folded(page, "blockquote"));
}

void find_address(std::string_view head, std::string_view image_name, std::string_view location,
                  bool utf8, entry_details* details) {
  const auto take = [&](const thread_address& address) {
    if (details->board.empty()) details->board = address.board;
    if (details->thread.empty()) details->thread = address.thread;
  };
  for (const auto& source : {saved_from_url, canonical_link, single_file_url}) {
    const std::optional<std::string_view> url = source(head);
    if (!url) continue;
    if (const std::optional<thread_address> address = address_of_thread(*url)) {
      take(*address);
      break;
    }
  }
  if (details->board.empty() || details->thread.empty()) {
    if (const std::optional<thread_address> address = address_of_thread(location)) take(*address);
  }
  const head_tags tags = read_head_tags(head, details->thread.empty());
  if (tags.link) take(*tags.link);
  if (details->thread.empty() && tags.resto) details->thread = std::string(*tags.resto);
  details->board_name = board_name_in_title(tags.title, utf8);
  if (!image_name.empty()) opening_file(head, image_name, details);
  if (details->thread.empty()) {
    if (const std::optional<std::string_view> number = opening_post_number(head)) {
      details->thread = std::string(*number);
    }
  }
}

std::string board_name_in_title(std::string_view title, bool utf8) {
  // The ＠s, each at a character's start: in Shift-JIS a second byte may be any of 0x40 to 0xFC,
  // so the title is walked a character at a time; UTF-8 never has a character's start inside
  // another.
  const std::string_view at_mark = utf8 ? "\xEF\xBC\xA0" : "\x81\x97";
  std::size_t mark = std::string_view::npos;
  if (utf8) {
    mark = title.rfind(at_mark);
  } else {
    for (std::size_t at = 0; at + 1 < title.size();) {
      if (title.substr(at, 2) == at_mark) mark = at;
      at += is_shift_jis_lead(byte_at(title, at)) ? 2 : 1;
    }
  }
  if (mark == std::string_view::npos) return {};
  std::string_view name = title.substr(0, mark);
  const std::size_t dash = name.rfind(" - ");
  if (dash != std::string_view::npos) name = name.substr(dash + 3);
  while (!name.empty() && is_space(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
  if (name.empty()) return {};
  if (!utf8) return std::string(name);
  return utf8_line_as_shift_jis(name, shift_jis_form);
}

post_facts read_posts(std::string_view page, bool utf8) {
  post_facts facts;
  page_comments comments{.page = page, .opens = {}, .closes = {}};
  for (std::size_t at = find_folded(page, "<blockquote"); at != std::string_view::npos;
       at = find_folded(page, "<blockquote", at + 11)) {
    if (is_comment_open(page, at)) comments.opens.push_back(at);
  }
  comments.closes.assign(comments.opens.size(), 0);
  // The notes are looked for in the whole page, each once, and kept where they stand outside
  // every comment: a page holds few of them, and has thousands of comments.
  if (comments.opens.empty()) {
    if (find_folded(page, "404 file not found") != std::string_view::npos ||
        find_words(page, in(k_not_found_note, utf8)) != std::string_view::npos) {
      facts.state = thread_state::gone;
    }
    return facts;
  }
  facts.replies = static_cast<long>(comments.opens.size()) - 1;
  std::vector<char> deleted(comments.opens.size(), 0);
  mark_deleted(page, comments, utf8, deleted);
  facts.deleted = static_cast<long>(std::count(deleted.begin(), deleted.end(), 1));
  if (says_full(page, comments, utf8)) {
    facts.state = thread_state::full;
  } else if (std::optional<std::string> time = expiry_span(page, comments, utf8)) {
    facts.state = thread_state::expiring;
    facts.expires = std::move(*time);
  } else if (says_expiring(page, comments, utf8)) {
    facts.state = thread_state::expiring;
  }
  return facts;
}

long count_replies(std::string_view page) { return read_posts(page, false).replies; }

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
