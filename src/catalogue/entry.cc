// A catalogue entry. It is made from the row's own bytes: where the row begins and ends is the
// row template's, which says so below, so a row file the user edited keeps every byte of its line.
#include "catalogue/entry.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_texts.h"
#include "catalogue/first_line.h"
#include "common/common_texts.h"
#include "common/name_encodings.h"
#include "common/row_format.h"
#include "common/text_output.h"
#include "text/ascii.h"

namespace {

// An entry's attributes and cell go into the row's own <tr> (the row template begins "<tr " and
// ends "</tr>\n"), the thumbnail's attributes before the end of its <img> ("%sc.jpg\" border=0>"):
// the unit test entry.row_template_has_the_places_an_entry_fills checks the template for both.
// (Not a static_assert: GCC under AddressSanitizer cannot evaluate a search of the template as a
// constant.)
constexpr std::string_view k_row_start = "<tr";
constexpr std::string_view k_row_end = "</tr>\r\n";
// What follows the image name in the thumbnail's <img>, up to its closing ">".
constexpr std::string_view k_image_rest = "c.jpg\" border=0";
// Off-screen thumbnails are fetched only as they come near: the page is there without waiting
// for thousands of them. Their boxes are sized by the head's style, so nothing moves as they come.
constexpr std::string_view k_lazy = " loading=\"lazy\"";

constexpr std::int64_t k_japan_offset_ms = std::int64_t{9} * 60 * 60 * 1000;

struct board_clock {
  int year;
  unsigned month;
  unsigned day;
  unsigned weekday;  // 0 for Sunday
  int minutes;       // of the day
};

board_clock board_clock_of(std::int64_t milliseconds) {
  using namespace std::chrono;  // NOLINT(google-build-using-namespace): the calendar's vocabulary
  const sys_time<std::chrono::milliseconds> local{
      std::chrono::milliseconds{milliseconds + k_japan_offset_ms}};
  const sys_days day = floor<days>(local);
  const year_month_day date{day};
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<unsigned>(date.month()),
          .day = static_cast<unsigned>(date.day()),
          .weekday = weekday{day}.c_encoding(),
          .minutes = static_cast<int>(duration_cast<minutes>(local - day).count())};
}

std::string date_of(const board_clock& clock) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02u/%02u", ((clock.year % 100) + 100) % 100, clock.month,
                clock.day);
  return text;
}

// Joined by append: GCC 12 at -O3 sees a false overlap in a chain of operator+ here.
std::string attribute(std::string_view name, std::string_view value) {
  std::string out = " ";
  out.append(name).append("=\"").append(href_escape(value)).append("\"");
  return out;
}

// Whether `text` begins with a character reference: "&name;", "&#digits;" or "&#xhex;".
bool starts_reference(std::string_view text) {
  std::size_t at = 1;
  if (at < text.size() && text[at] == '#') {
    ++at;
    const bool hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
    if (hex) ++at;
    const std::size_t start = at;
    while (at < text.size() && (is_digit(text[at]) || (hex && std::isxdigit(byte_at(text, at))))) {
      ++at;
    }
    return at > start && at < text.size() && text[at] == ';';
  }
  const std::size_t start = at;
  while (at < text.size() && is_alnum(text[at])) ++at;
  return at > start && at < text.size() && text[at] == ';';
}

// Text as markup (the board's name from the page title) for an attribute or a cell: a character
// reference in it stays one, every other markup character is escaped, so that nothing in it ends
// the attribute or opens a tag.
std::string text_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '&' && starts_reference(text.substr(at))) {
      out += '&';
    } else {
      out.append(href_escape(text.substr(at, 1)));
    }
  }
  return out;
}

std::string_view state_name(thread_state state) {
  switch (state) {
    case thread_state::expiring:
      return "expiring";
    case thread_state::full:
      return "full";
    case thread_state::gone:
      return "gone";
    case thread_state::live:
      break;
  }
  return "";
}

// The state's mark in the facts' cell; empty for a thread the page says nothing of.
std::string state_mark(const entry_details& facts) {
  switch (facts.state) {
    case thread_state::expiring:
      return facts.expires.empty() ? std::string(k_expiring)
                                   : format_text(k_expiring_at_format, facts.expires.c_str());
    case thread_state::full:
      return k_full;
    case thread_state::gone:
      return k_gone;
    case thread_state::live:
      break;
  }
  return {};
}

std::string span(std::string_view kind, std::string_view markup) {
  std::string out = "<span class=\"";
  out.append(kind).append("\">").append(markup).append("</span>");
  return out;
}

}  // namespace

std::string board_time(std::int64_t milliseconds) {
  const board_clock clock = board_clock_of(milliseconds);
  // Every weekday is one double-byte character of Shift-JIS.
  const std::string_view weekdays = k_weekdays;
  char time[32];
  std::snprintf(time, sizeof time, " %02d:%02d", clock.minutes / 60, clock.minutes % 60);
  return date_of(clock) + "(" + std::string(weekdays.substr(std::size_t{2} * clock.weekday, 2)) +
         ")" + time;
}

std::string board_date(std::int64_t milliseconds) { return date_of(board_clock_of(milliseconds)); }

namespace {

// A save in its thread's list: the day it was saved and its replies, what of them is known.
std::string save_link_text(const catalogue_row& save) {
  std::string text;
  if (save.details.saved) text = board_date(*save.details.saved);
  if (save.details.replies >= 0) {
    if (!text.empty()) text += ' ';
    text += format_text(k_replies_format, save.details.replies);
  }
  // Neither known: the page's name says which save it is.
  if (text.empty()) text = href_escape(path_name_encodings(save.page).log);
  return text;
}

// The list of a thread's saves, each a link to its page, in the order given.
std::string saves_span(const std::vector<const catalogue_row*>& saves) {
  std::string list = format_text(k_saves_format, static_cast<int>(saves.size()));
  for (std::size_t i = 0; i < saves.size(); ++i) {
    if (i > 0) list += k_saves_separator;
    list.append("<a href=\"./htm/")
        .append(href_escape(path_name_encodings(saves[i]->page).link))
        .append("\">")
        .append(save_link_text(*saves[i]))
        .append("</a>");
  }
  return span("saves", list);
}

}  // namespace

std::string entry_bytes(const catalogue_row& row, const std::vector<const catalogue_row*>& saves) {
  const entry_details& facts = row.details;
  // The image name is the post time in milliseconds: 13 digits, written here without leading zeros.
  const std::int64_t posted_ms = row.image_name.empty() ? -1 : std::stoll(row.image_name);
  const std::string posted = posted_ms >= 0 ? std::to_string(posted_ms) : "";
  const std::string replies = facts.replies >= 0 ? std::to_string(facts.replies) : "";
  const std::string saved = facts.saved ? std::to_string(*facts.saved) : "";
  const std::string deleted = facts.deleted >= 0 ? std::to_string(facts.deleted) : "";

  std::vector<std::string> shown;
  if (posted_ms >= 0) shown.push_back(span("posted", board_time(posted_ms)));
  if (const std::string mark = state_mark(facts); !mark.empty()) {
    shown.push_back(span("state", mark));
  }
  if (!facts.board_name.empty()) shown.push_back(span("board-name", text_escape(facts.board_name)));
  if (!facts.board.empty()) shown.push_back(span("board", href_escape(facts.board)));
  if (!facts.thread.empty()) shown.push_back(span("thread", "No." + facts.thread));
  if (facts.replies >= 0) {
    shown.push_back(span("replies", format_text(k_replies_format, facts.replies)));
  }
  if (facts.video) shown.push_back(span("video", k_video));
  if (facts.deleted > 0) {
    shown.push_back(span("deleted", format_text(k_deleted_format, facts.deleted)));
  }
  if (facts.saved) {
    shown.push_back(span("saved", format_text(k_saved_format, board_date(*facts.saved).c_str())));
  }
  if (saves.size() > 1) shown.push_back(saves_span(saves));
  std::string cell = "<td class=\"facts\">";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) cell += ' ';
    cell += shown[i];
  }
  cell += "</td>";

  // Every row here reads back as one of the template's (parse_row), so it has that start and end,
  // and its first line is where parse_row finds it, after the image name.
  std::string bytes = row.bytes;
  row_fields fields{};
  if (parse_row(bytes, &fields)) {
    const auto line_at = static_cast<std::size_t>(fields.first_line.data() - bytes.data());
    const std::size_t line_size = fields.first_line.size();
    bytes.replace(line_at, line_size, first_line_markup(fields.first_line));
  }
  bytes.insert(bytes.size() - k_row_end.size(), cell);
  bytes.insert(row.image_at + row.image_name.size() + k_image_rest.size(), k_lazy);
  if (row.placeholder && !row.image_name.empty()) bytes.erase(row.image_at, row.image_name.size());
  // A not-found page is no thread: its entry is of its own class, which the head's style shows
  // apart and faint, and which the script lists after every thread.
  const bool gone = facts.state == thread_state::gone;
  std::string attributes = gone ? " class=\"gone\"" : " class=\"thread\"";
  attributes.append(attribute("data-posted", posted))
      .append(attribute("data-replies", replies))
      .append(attribute("data-saved", saved))
      .append(attribute("data-board", facts.board))
      .append(" data-board-name=\"")
      .append(text_escape(facts.board_name))
      .append("\"")
      .append(attribute("data-thread", facts.thread))
      .append(attribute("data-state", state_name(facts.state)))
      .append(attribute("data-expires", facts.expires))
      .append(attribute("data-deleted", deleted))
      .append(attribute("data-saves", std::to_string(saves.empty() ? 1 : saves.size())));
  bytes.insert(k_row_start.size(), attributes);
  return bytes;
}
