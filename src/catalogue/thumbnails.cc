// The catalogue's thumbnails. What cat/ holds already is learnt from the run's one listing of it
// (common/listing.h), so a second run over the same pages opens no file and decodes nothing; the
// exclusive create still guards every copy, so a name that appears meanwhile (or differs only in
// letter case on Windows) is left as it is.
#include "catalogue/thumbnails.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "catalogue/placeholder_jpeg.h"
#include "common/listing.h"
#include "common/naming.h"
#include "platform/platform.h"
#include "reading/whole_file.h"

namespace {

// Thumbnails are a few kilobytes; a "thumbnail" past this size is no board's and is not read.
constexpr std::uint64_t k_longest_thumbnail = std::uint64_t{16} * 1024 * 1024;

bool make_cat_folder(cat_folder& cat, failure* failed) {
  if (cat.made) return true;
  int error_number = 0;
  if (!make_folder(k_cat_folder, &error_number)) {
    *failed = {"make_folder", error_number, k_cat_folder};
    return false;
  }
  cat.made = true;
  return true;
}

// Writes cat/<name> unless it is there; `stored` says whether this run wrote it.
bool store_thumbnail(cat_folder& cat, const std::string& name, std::string_view bytes, bool* stored,
                     failure* failed) {
  if (!make_cat_folder(cat, failed)) return false;
  const std::string path = std::string(k_cat_folder) + "/" + name;
  int error_number = 0;
  const create_outcome outcome = create_atomically(path, bytes, &error_number);
  if (outcome == create_outcome::failed) {
    *failed = {"create_atomically", error_number, path};
    return false;
  }
  note_name(path);
  *stored = outcome == create_outcome::created;
  return true;
}

constexpr std::string_view k_jpeg_start = "\xFF\xD8\xFF";
constexpr std::string_view k_jpeg_end = "\xFF\xD9";

// Whether the file `file` of `size` bytes is what a catalogue run killed outright as it wrote a
// thumbnail left (an older build's, which wrote under the final name, or one killed in the moment
// between a create and its mark): empty, or the start of a JPEG that is not whole. A file that
// does not begin as a JPEG is no thumbnail the catalogue wrote, and one that cannot be read is
// left alone too.
bool is_cut_thumbnail(int file, std::uint64_t size) {
  if (size == 0) return true;
  char start[3];
  const std::uint64_t start_size = std::min<std::uint64_t>(size, sizeof start);
  std::uint64_t got = 0;
  if (!read_file(file, start, start_size, &got) || got != start_size ||
      !k_jpeg_start.starts_with(std::string_view(start, start_size))) {
    return false;
  }
  if (size < k_jpeg_start.size() + k_jpeg_end.size()) return true;
  char end[2];
  if (!seek_file(file, size - sizeof end) || !read_file(file, end, sizeof end, &got) ||
      got != sizeof end) {
    return false;
  }
  return std::string_view(end, sizeof end) != k_jpeg_end;
}

// True when cat/ holds `name`, as far as the run knows. A thumbnail a killed run left cut short
// there (is_cut_thumbnail) is none: it is removed, and the thumbnail made again.
bool in_cat(const std::string& name) {
  const std::string path = std::string(k_cat_folder) + "/" + name;
  if (!subfolder_holds(path)) return false;
  std::uint64_t size = 0;
  const int file = open_for_reading(path, &size);
  if (file < 0) return true;  // a folder, say: there, and not the catalogue's to touch
  const bool cut = is_cut_thumbnail(file, size);
  close_file(file);
  if (!cut || !remove_file(path)) return true;
  forget_name(path);
  return false;
}

}  // namespace

bool is_whole_jpeg(std::string_view bytes) {
  return bytes.size() >= k_jpeg_start.size() + k_jpeg_end.size() &&
         bytes.starts_with(k_jpeg_start) && bytes.ends_with(k_jpeg_end);
}

cat_folder listed_cat_folder() { return {.made = subfolder_was_listed(k_cat_folder)}; }

bool thumbnail_wanted(std::string_view image_name) {
  return !in_cat(std::string(image_name) + "c.jpg");
}

bool thumbnail_maybe_wanted(std::string_view image_name) {
  const std::string path = std::string(k_cat_folder) + "/" + std::string(image_name) + "c.jpg";
  std::uint64_t size = 0;
  const int file = open_for_reading(path, &size);
  // None, or none that opens (a folder): the run's listing tells, at the page's turn.
  if (file < 0) return true;
  const bool cut = is_cut_thumbnail(file, size);
  close_file(file);
  return cut;
}

bool store_embedded_thumbnail(cat_folder& cat, const std::string& image_name,
                              std::string_view bytes, bool* stored, failure* failed) {
  *stored = false;
  if (!is_whole_jpeg(bytes) || bytes.size() > k_longest_thumbnail) return true;
  return store_thumbnail(cat, image_name + "c.jpg", bytes, stored, failed);
}

std::vector<std::string> thumbnail_sources(const std::string& page, std::string_view image_name) {
  const std::string file = std::string(image_name) + "s.jpg";
  const std::size_t slash = page.rfind('/');
  if (slash == std::string::npos) {
    return {"htm/" + split_file_name(page).base + "_files/" + file, "htm/thumb/" + file};
  }
  // A page in a folder below htm/ finds them in its own folder, where a thread saver also keeps
  // them in thumbs/.
  const std::string folder = "htm/" + page.substr(0, slash + 1);
  return {folder + split_file_name(page.substr(slash + 1)).base + "_files/" + file,
          folder + "thumb/" + file, folder + "thumbs/" + file};
}

bool add_thumbnails(std::vector<catalogue_row>& rows, const std::vector<thread_entry>& threads,
                    cat_folder& cat, thumbnail_counts* counts, failure* failed) {
  *counts = {};
  // The counts are of files, not rows: a thread saved twice (a.htm and a_0001.htm) shares one
  // thumbnail, counted once, and a file this run wrote is never also one that was there. The pages'
  // own thumbnails were stored before any row is looked at here, so their names go in first.
  std::set<std::string> written;
  std::set<std::string> found_there;
  for (const catalogue_row& row : rows) {
    if (row.embedded && written.insert(row.image_name + "c.jpg").second) ++counts->added;
  }
  const auto count_there = [&](const std::string& name) {
    if (!written.contains(name) && found_there.insert(name).second) ++counts->already_there;
  };
  bool placeholder_needed = false;
  std::string bytes;
  for (const thread_entry& thread : threads) {
    catalogue_row& row = rows[thread.saves.front()];
    if (row.image_name.empty()) {
      placeholder_needed = true;
      continue;
    }
    const std::string name = row.image_name + "c.jpg";
    if (written.contains(name)) continue;  // stored out of a page, any save's, as it was read
    if (in_cat(name)) {
      count_there(name);
      continue;
    }
    // The saves that show the same image can give its thumbnail, the shown one first.
    bool found = false;
    for (const std::size_t save : thread.saves) {
      if (rows[save].image_name != row.image_name) continue;
      for (const std::string& source : thumbnail_sources(rows[save].page, row.image_name)) {
        if (read_whole_file(source, k_longest_thumbnail, &bytes) == read_outcome::read &&
            is_whole_jpeg(bytes)) {
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (!found) {
      counts->not_found.push_back(row.page);
      row.placeholder = true;
      placeholder_needed = true;
      continue;
    }
    bool stored = false;
    if (!store_thumbnail(cat, name, bytes, &stored, failed)) return false;
    if (stored) {
      written.insert(name);
      ++counts->added;
    } else {
      count_there(name);  // taken since the listing, or by another letter case on Windows
    }
  }

  bool stored = false;
  return !placeholder_needed || in_cat("c.jpg") ||
         store_thumbnail(cat, "c.jpg",
                         std::string_view(reinterpret_cast<const char*>(k_placeholder_jpeg),
                                          sizeof k_placeholder_jpeg),
                         &stored, failed);
}
