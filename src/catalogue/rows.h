// The catalogue's rows: one for every page of htm/ and the folders below it, in catalogue order. A
// page's row is its row file's where it has one (the user may have edited it), otherwise made from
// the page in memory as morivane would write it. A row file is known by its content, the one line
// morivane writes; the page it belongs to is the one its links name, so a page's rows from repeated
// runs (foo.txt, foo_0001.txt, ...) are found whatever their names, and the newest of them is
// taken. Every page is read once, for its row or for the facts its entry shows.
#ifndef MORIVANE_CATALOGUE_ROWS_H_
#define MORIVANE_CATALOGUE_ROWS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/entry_details.h"
#include "catalogue/read_entry_page.h"
#include "common/failure.h"

// The longest .txt file that is read to see whether it holds a row: a row's first line is at most
// ten kilobytes, its page name at most a few, so anything longer is no row and is not read.
inline constexpr std::size_t k_longest_row_file = std::size_t{64} * 1024;

// Which run wrote the row file `row_file` of the page `page`: 0 for the page's base name with
// ".txt", n for "_n.txt" behind it (four digits or more), -1 for any other name (a row file the
// user renamed counts as older than every run's own).
long row_number(const std::string& row_file, const std::string& page);

struct catalogue_row {
  std::string page;          // the page's name as the system holds it, its path below htm/
  std::string row_file;      // the row file's name in htm/
  std::string bytes;         // the row, CR LF included
  std::string image_name;    // 13 digits, or empty
  long number;               // row_number of the row file; -1 for a row made from the page
  std::size_t image_at = 0;  // where the image name is, or would be, in `bytes`
  entry_details details{};   // read from the page
  bool placeholder = false;  // the thumbnail is not in cat/: the entry shows cat/c.jpg
  bool embedded = false;     // this run stored the thumbnail its page holds inside in cat/
  // The posts' text for the search (posts_string).
  std::string posts{};
};

struct row_counts {
  int from_rows = 0;   // rows taken from row files
  int from_pages = 0;  // rows made from pages without one
  int unreadable = 0;  // pages without a row file that cannot be read, left out
  int older = 0;       // rows of a page that a newer row file of the same page replaced
  int stale = 0;       // rows whose page is no longer in htm/
  int not_rows = 0;    // .txt files that hold no row
};

// True for names that end in ".txt", in any letter case.
bool is_text_file_name(std::string_view name);

// Newest thread first: by image name (the time the thread's image was posted, in milliseconds),
// larger first; rows without one after all others; ties and those in page-name order.
void order_rows(std::vector<catalogue_row>& rows);

// The row morivane writes for the page `page` from its reading, CR LF at its end.
std::string made_row(const std::string& page, const page_reading& reading);

// Where the thumbnails that pages saved as one file hold inside them go, each as its page is read,
// so that no page is read twice and none is held: `wanted` says whether the catalogue needs a
// thumbnail for an image name, `store` takes one and sets `stored` when it stored it; false, with
// `failed` set, when it cannot be written. Both are called on the thread that gathers the rows,
// page after page. `maybe_wanted` is asked while pages are read, on any thread, several at once:
// false only where `wanted` will say false at the page's turn, so that a page whose thumbnail is
// surely not needed is not read on for it; when empty, every page's thumbnail is taken.
struct embedded_thumbnails {
  wants_thumbnail wanted;
  std::function<bool(const std::string& image_name, std::string_view bytes, bool* stored,
                     failure* failed)>
      store;
  wants_thumbnail maybe_wanted{};
};

struct gathered_rows {
  std::vector<catalogue_row> rows;  // in catalogue order
  row_counts counts;
};

// Reads the row files among `htm_names` (htm/'s entries and the pages below it, list_htm_tree's:
// a row file is one of htm/'s own) and keeps one row per page that is
// still there, the newest; makes the row of every other page; reads the details of every page,
// and hands the thumbnails pages hold inside to `embedded` when given. Pages are read on a few
// threads at once (page_pool.h) and taken in name order (as NTFS orders them, folder by folder:
// path_before), so that of two pages that hold the same thumbnail, the one the catalogue lists
// first gives it. A .txt file that cannot be read (a folder, no permission) counts as one that
// holds no row. nullopt, with `failed` set, when `embedded` cannot store a thumbnail: no page
// after it is taken.
std::optional<gathered_rows> gather_rows(const std::vector<std::string>& htm_names,
                                         const embedded_thumbnails* embedded = nullptr,
                                         failure* failed = nullptr);

#endif  // MORIVANE_CATALOGUE_ROWS_H_
