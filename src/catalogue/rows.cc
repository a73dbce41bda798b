// The catalogue's rows. A row is recognised against morivane's own row template (parse_row), so
// that anything else in a .txt file, a note of the user's or a row edited by hand into another
// shape, is left out rather than copied into the page.
#include "catalogue/rows.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "catalogue/page_pool.h"
#include "common/name_encodings.h"
#include "common/naming.h"
#include "common/row_format.h"
#include "common/text_output.h"
#include "platform/platform.h"
#include "reading/page_row.h"
#include "reading/whole_file.h"
#include "text/ascii.h"
#include "text/name_order.h"
#include "text/page_names.h"

long row_number(const std::string& row_file, const std::string& page) {
  const std::string base = split_file_name(page).base;
  if (row_file.size() < 4 || !ends_with_folded(row_file, ".txt")) return -1;
  const std::string_view stem = std::string_view(row_file).substr(0, row_file.size() - 4);
  if (stem == base) return 0;
  // "_" and four digits or more (nine at most, which every long holds) after the page's base,
  // or after a start of it where the system's limit on a name's length made morivane shorten it.
  const std::size_t underscore = stem.rfind('_');
  if (underscore == std::string_view::npos) return -1;
  const std::string_view digits = stem.substr(underscore + 1);
  if (digits.size() < 4 || digits.size() > 9 || !all_digits(digits)) return -1;
  const std::string_view start = stem.substr(0, underscore);
  if (start != base) {
    const std::string tail = row_file.substr(underscore);
    if (start.empty() || !std::string_view(base).starts_with(start) || name_fits(base + tail)) {
      return -1;
    }
  }
  return std::stol(std::string(digits));
}

bool is_text_file_name(std::string_view name) { return ends_with_folded(name, ".txt"); }

void order_rows(std::vector<catalogue_row>& rows) {
  std::sort(rows.begin(), rows.end(), [](const catalogue_row& a, const catalogue_row& b) {
    if (a.image_name != b.image_name) {
      if (a.image_name.empty() || b.image_name.empty()) return b.image_name.empty();
      return a.image_name > b.image_name;  // 13 digits each: as numbers
    }
    return path_before(a.page, b.page);
  });
}

std::string made_row(const std::string& page, const page_reading& reading) {
  return to_crlf(page_row(path_name_encodings(page).link, reading));
}

namespace {

// The rows of the row files, one per page that is still there, and where each page's row is.
struct row_file_rows {
  std::vector<catalogue_row> rows;
  std::unordered_map<std::string, std::size_t> row_of_page;
};

row_file_rows read_row_files(const std::vector<std::string>& htm_names, row_counts& counts) {
  // Every page's link as its rows write it, which is how a row names its page.
  std::unordered_map<std::string, std::string> page_of_href;
  for (const std::string& name : htm_names) {
    if (is_page_file_name(name))
      page_of_href.emplace(href_escape(path_name_encodings(name).link), name);
  }
  row_file_rows found;
  std::string bytes;
  for (const std::string& name : htm_names) {
    if (!is_text_file_name(name)) continue;
    row_fields fields{};
    if (read_whole_file("htm/" + name, k_longest_row_file, &bytes) != read_outcome::read ||
        !parse_row(bytes, &fields)) {
      ++counts.not_rows;
      continue;
    }
    const auto page = page_of_href.find(std::string(fields.href));
    if (page == page_of_href.end()) {
      ++counts.stale;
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
    const auto [known, added] = found.row_of_page.emplace(row.page, found.rows.size());
    if (added) {
      found.rows.push_back(std::move(row));
      continue;
    }
    ++counts.older;
    catalogue_row& kept = found.rows[known->second];
    // The larger number is the later run; the same number (the same name in another letter case
    // on POSIX) goes by name, so that the choice never depends on the listing's order.
    if (row.number > kept.number ||
        (row.number == kept.number && ntfs_before(kept.row_file, row.row_file))) {
      kept = std::move(row);
    }
  }
  counts.from_rows = static_cast<int>(found.rows.size());
  return found;
}

std::vector<const std::string*> pages_in_name_order(const std::vector<std::string>& htm_names) {
  std::vector<const std::string*> pages;
  for (const std::string& name : htm_names) {
    if (is_page_file_name(name)) pages.push_back(&name);
  }
  std::sort(pages.begin(), pages.end(),
            [](const std::string* a, const std::string* b) { return path_before(*a, *b); });
  return pages;
}

// The row of a page without a row file, made from its reading; nullopt when it cannot be read.
std::optional<catalogue_row> made_page_row(const std::string& name, const page_reading& reading,
                                           entry_page& entry) {
  if (!entry.read) return std::nullopt;
  std::string made = made_row(name, reading);
  row_fields fields{};
  if (!parse_row(made, &fields)) return std::nullopt;  // a row morivane writes always reads back
  const auto image_at = static_cast<std::size_t>(fields.image_name.data() - made.data());
  std::string image_name(fields.image_name);
  return catalogue_row{.page = name,
                       .row_file = "",
                       .bytes = std::move(made),
                       .image_name = std::move(image_name),
                       .number = -1,
                       .image_at = image_at,
                       .details = std::move(entry.details),
                       .posts = std::move(entry.posts)};
}

// What a worker leaves of a page for its turn: the reading its row is made from, the entry, and the
// image name whose thumbnail the reading asked `maybe_wanted` about, if it asked.
struct read_page_slot {
  page_reading reading;
  std::optional<entry_page> entry;
  std::optional<std::string> asked;
  bool taken = false;  // the answer: the reading took the thumbnail, when the page holds one
};

// A page to read and what its reading needs, set before the workers start: the image name of its
// row file's row, which its details go by, and where that row is.
struct page_to_read {
  const std::string* name;
  std::optional<std::string> row_image;
  std::optional<std::size_t> row;
};

}  // namespace

std::optional<gathered_rows> gather_rows(const std::vector<std::string>& htm_names,
                                         const embedded_thumbnails* embedded, failure* failed) {
  gathered_rows gathered;
  row_file_rows from_files = read_row_files(htm_names, gathered.counts);
  std::vector<catalogue_row>& rows = from_files.rows;

  std::vector<page_to_read> pages;
  for (const std::string* page : pages_in_name_order(htm_names)) {
    const auto known = from_files.row_of_page.find(*page);
    if (known == from_files.row_of_page.end()) {
      pages.push_back({.name = page, .row_image = std::nullopt, .row = std::nullopt});
    } else {
      pages.push_back(
          {.name = page, .row_image = rows[known->second].image_name, .row = known->second});
    }
  }

  // Every page read once, on the workers: for its details, for its row where no row file gave
  // one, and for the thumbnail it holds inside. Whether the catalogue wants that thumbnail is
  // asked on this thread alone, page after page, after the pages before stored theirs, as the
  // answer depends on them and the asking may change cat/: a worker takes the thumbnail where
  // `maybe_wanted` says it may be wanted, and the page's turn keeps it only where `wanted` says
  // it is. The scans' results are ten kilobytes each, kept off the stack.
  const pool_limits limits;
  std::vector<read_page_slot> slots(limits.slots);
  const auto reading = std::make_unique<page_reading>();
  const wants_thumbnail no_thumbnail;
  const wants_thumbnail& wanted = embedded != nullptr ? embedded->wanted : no_thumbnail;
  const wants_thumbnail maybe_wanted = embedded != nullptr ? embedded->maybe_wanted : no_thumbnail;
  const auto work = [&](std::size_t item, std::size_t slot) {
    read_page_slot& into = slots[slot];
    into.asked.reset();
    into.taken = false;
    const page_to_read& page = pages[item];
    const wants_thumbnail asking = [&into, &maybe_wanted](std::string_view image) {
      into.asked = std::string(image);
      into.taken = !maybe_wanted || maybe_wanted(image);
      return into.taken;
    };
    into.entry = read_entry_page("htm/" + *page.name, page.row_image,
                                 wanted ? asking : no_thumbnail, into.reading);
    // The row needs only the scan: an archive's index, its decoded HTML part with it, is let go.
    into.reading.archive = {};
    // A page that did not open or read is read again at its turn, which tells.
    return into.entry && into.entry->read;
  };
  // Sets the row's `embedded`; false when its thumbnail cannot be written.
  const auto store = [&](catalogue_row& row, const entry_page& entry) {
    return !entry.thumbnail ||
           embedded->store(row.image_name, *entry.thumbnail, &row.embedded, failed);
  };
  const auto take = [&](std::size_t item, std::size_t slot, bool worked) {
    const page_to_read& page = pages[item];
    read_page_slot& from = slots[slot];
    std::optional<entry_page> entry;
    const page_reading* read = &from.reading;
    if (worked) {
      entry = std::move(from.entry);
      const bool wants = from.asked && wanted(*from.asked);
      if (!wants) entry->thumbnail.reset();
      if (wants && !from.taken) {
        // Wanted where the worker did not take it (cat/ changed meanwhile): the page is read again
        // for it, the answer given kept, so that the catalogue is asked once.
        const std::string asked = *from.asked;
        const wants_thumbnail again = [&](std::string_view image) {
          return image == asked || wanted(image);
        };
        entry = read_entry_page("htm/" + *page.name, page.row_image, again, *reading);
        read = reading.get();
      }
    } else {
      entry = read_entry_page("htm/" + *page.name, page.row_image, wanted, *reading);
      read = reading.get();
    }
    if (page.row) {
      catalogue_row& row = rows[*page.row];
      if (entry) {
        row.details = std::move(entry->details);
        row.posts = std::move(entry->posts);
        if (!store(row, *entry)) return false;
      }
      return true;
    }
    std::optional<catalogue_row> row =
        entry ? made_page_row(*page.name, *read, *entry) : std::nullopt;
    if (!row) {
      ++gathered.counts.unreadable;
      return true;
    }
    if (!store(*row, *entry)) return false;
    rows.push_back(std::move(*row));
    ++gathered.counts.from_pages;
    return true;
  };
  if (!work_in_order(pages.size(), limits, work, take)) return std::nullopt;
  order_rows(rows);
  gathered.rows = std::move(rows);
  return gathered;
}
