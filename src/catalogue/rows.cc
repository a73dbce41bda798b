// The catalogue's rows. A row is recognised against the tool's own row template (parse_row), so
// that anything else in a .txt file, a note of the user's or a row edited by hand into another
// shape, is left out rather than copied into the page.
#include "catalogue/rows.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "reading/whole_file.h"
#include "common/naming.h"
#include "common/page_name_forms.h"
#include "common/row_format.h"
#include "common/text_output.h"
#include "reading/page_row.h"
#include "platform/platform.h"
#include "text/name_order.h"
#include "text/page_names.h"

namespace {

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

long row_number(const std::string& row_file, const std::string& page) {
  const std::string base = split_file_name(page).base;
  if (row_file.size() < base.size() + 4 || row_file.compare(0, base.size(), base) != 0 ||
      !ends_with_folded(row_file, ".txt")) {
    return -1;
  }
  const std::string_view middle =
      std::string_view(row_file).substr(base.size(), row_file.size() - base.size() - 4);
  if (middle.empty()) return 0;
  if (middle.size() < 5 || middle.size() > 10 || middle[0] != '_' || !all_digits(middle.substr(1)))
    return -1;
  return std::stol(std::string(middle.substr(1)));
}

bool is_text_file_name(std::string_view name) { return ends_with_folded(name, ".txt"); }

void order_rows(std::vector<catalogue_row>& rows) {
  std::sort(rows.begin(), rows.end(), [](const catalogue_row& a, const catalogue_row& b) {
    if (a.image_name != b.image_name) {
      if (a.image_name.empty() || b.image_name.empty()) return b.image_name.empty();
      return a.image_name > b.image_name;  // 13 digits each: as numbers
    }
    return ntfs_before(a.page, b.page);
  });
}

std::string made_row(const std::string& page, const page_reading& reading) {
  return to_crlf(page_row(page_name_forms(page).link, reading));
}

std::vector<catalogue_row> gather_rows(const std::vector<std::string>& htm_names,
                                       row_counts* counts, const carried_sink* carried) {
  // Every page's link as its rows write it, which is how a row names its page.
  std::unordered_map<std::string, std::string> page_of_href;
  for (const std::string& name : htm_names) {
    if (is_page_file_name(name))
      page_of_href.emplace(href_escape(page_name_forms(name).link), name);
  }

  std::unordered_map<std::string, std::size_t> row_of_page;
  std::vector<catalogue_row> rows;
  std::string bytes;
  for (const std::string& name : htm_names) {
    if (!is_text_file_name(name)) continue;
    row_fields fields{};
    if (read_whole_file("htm/" + name, k_longest_row_file, &bytes) != read_outcome::read ||
        !parse_row(bytes, &fields)) {
      ++counts->not_rows;
      continue;
    }
    const auto page = page_of_href.find(std::string(fields.href));
    if (page == page_of_href.end()) {
      ++counts->stale;
      continue;
    }
    // The fields point into `bytes`: the image name is copied out before the bytes move on.
    std::string image_name(fields.image_name);
    const auto image_at = static_cast<std::size_t>(fields.image_name.data() - bytes.data());
    catalogue_row row{.page = page->second,
                      .row_file = name,
                      .bytes = std::move(bytes),  // read anew for the next file
                      .image_name = std::move(image_name),
                      .number = row_number(name, page->second),
                      .image_at = image_at};
    const auto [known, added] = row_of_page.emplace(row.page, rows.size());
    if (added) {
      rows.push_back(std::move(row));
      continue;
    }
    ++counts->older;
    catalogue_row& kept = rows[known->second];
    // The larger number is the later run; the same number (the same name in another letter case
    // on POSIX) goes by name, so that the choice never depends on the listing's order.
    if (row.number > kept.number ||
        (row.number == kept.number && ntfs_before(kept.row_file, row.row_file))) {
      kept = std::move(row);
    }
  }
  counts->from_rows = static_cast<int>(rows.size());

  // Every page read once: for its facts, for its row where no row file gave one, and for the
  // thumbnail it carries. The scan's results are ten kilobytes, kept off the stack.
  static page_reading reading;
  std::vector<const std::string*> pages;
  for (const std::string& name : htm_names) {
    if (is_page_file_name(name)) pages.push_back(&name);
  }
  std::sort(pages.begin(), pages.end(),
            [](const std::string* a, const std::string* b) { return ntfs_before(*a, *b); });
  carried_request request;
  if (carried != nullptr) request.wanted = carried->wanted;
  carried_request* const wanted = carried != nullptr ? &request : nullptr;
  for (const std::string* page : pages) {
    const std::string& name = *page;
    const auto known = row_of_page.find(name);
    if (known != row_of_page.end()) {
      catalogue_row& row = rows[known->second];
      read_page_once("htm/" + name, row.image_name, &reading, &row.facts, wanted);
      if (request.found) row.carried = carried->store(row.image_name, request.bytes);
      continue;
    }
    page_facts facts;
    row_fields fields{};
    if (!read_page_once("htm/" + name, std::nullopt, &reading, &facts, wanted)) {
      ++counts->unreadable;
      continue;
    }
    std::string made = made_row(name, reading);
    if (!parse_row(made, &fields)) {  // a row the tool writes always reads back
      ++counts->unreadable;
      continue;
    }
    const auto image_at = static_cast<std::size_t>(fields.image_name.data() - made.data());
    std::string image_name(fields.image_name);
    const bool stored = request.found && carried->store(image_name, request.bytes);
    rows.push_back({.page = name,
                    .row_file = "",
                    .bytes = std::move(made),
                    .image_name = std::move(image_name),
                    .number = -1,
                    .image_at = image_at,
                    .facts = std::move(facts),
                    .carried = stored});
    ++counts->from_pages;
  }
  order_rows(rows);
  return rows;
}
