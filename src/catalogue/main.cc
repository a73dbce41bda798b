// The catalogue program, morivane-catalogue: run in the folder that holds htm/ (or given that
// folder as its argument, or kept in it and started elsewhere), it makes catalogue.htm from the
// saved pages of htm/, taking the row file morivane wrote for a page where there is one and making
// the row in memory where there is none, fills cat/ with the thumbnails the saved pages brought
// along, and cat/text with the text of their posts, which the page's search loads. It asks
// nothing: everything it writes is new, but for catalogue.htm and missing-thumbnails.txt, its own
// output, which it replaces whole, and the text the catalogue.htm before it named, which it
// removes. A failure anywhere comes up to here, which stops the run with the failure's message.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_page.h"
#include "catalogue/catalogue_texts.h"
#include "catalogue/htm_tree.h"
#include "catalogue/missing_list.h"
#include "catalogue/rows.h"
#include "catalogue/text_chunks.h"
#include "catalogue/threads.h"
#include "catalogue/thumbnails.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/name_encodings.h"
#include "common/text_output.h"
#include "platform/platform.h"

namespace {

// More pages without a thumbnail than this are listed in a file instead of on the console.
constexpr std::size_t k_missing_on_console = 20;

// The pages without a thumbnail, by the names the log gives them: on the console when they are
// few, otherwise in missing-thumbnails.txt, which the console names. A run that lists none in the
// file removes the list an earlier run left there, which would name pages this one did not. False,
// with `failed` set, when the list cannot be written.
bool report_missing(const std::vector<std::string>& pages, failure* failed) {
  if (pages.size() <= k_missing_on_console) {
    remove_missing_list();
    if (pages.empty()) return true;
    print(k_missing_heading);
    for (const std::string& page : pages) {
      print(format_text(k_missing_page_format, path_name_encodings(page).log.c_str()));
    }
    return true;
  }
  std::string name;
  if (!replace_missing_list(missing_list_bytes(pages), &name, failed)) return false;
  print(format_text(k_missing_file_format, name.c_str()));
  return true;
}

// True when the folder the run works in has an entry named htm, in any letter case the system
// takes for it (on Windows; on POSIX the ASCII letters fold too, as for every name the run
// chooses): one that is there but cannot be listed is still this folder's.
bool has_htm_entry() {
  std::vector<std::string> names;
  if (!list_folder(".", &names)) return false;
  const std::string htm = folded_name("htm");
  return std::ranges::any_of(names,
                             [&](const std::string& name) { return folded_name(name) == htm; });
}

// Stops the run with `message` and, on the next line, the system's reason for the failure where it
// is one the catalogue names.
[[noreturn]] void stop_for(const std::string& message, const failure& failed) {
  std::string text = message;
  switch (reason_of(failed.error_number)) {
    case error_reason::disk_full:
      text += k_reason_disk_full;
      break;
    case error_reason::access_denied:
      text += k_reason_access_denied;
      break;
    case error_reason::other:
      break;
  }
  fatal_stop(text.c_str());
}

// A folder's full path as the messages show it: in Shift-JIS, as the log shows a name.
std::string shown_folder(const std::string& path) { return page_name_encodings(path).log; }

// Lists htm/ and the pages below it into `htm_names` (list_htm_tree). A run started in a folder
// that has no htm/ (a shortcut's other working folder) and not given its folder as the argument
// works in the program's own folder instead, when that has one, and says so. When neither has, the
// run stops, naming the folders it looked in.
void list_htm_folder(const char* argv0, bool folder_given, std::vector<std::string>* htm_names) {
  int error_number = 0;
  if (list_htm_tree(htm_names, &error_number)) return;
  std::vector<std::string> looked_in = {run_folder_path()};
  std::string own;
  if (!folder_given && !has_htm_entry() && program_folder(argv0, &own) && !is_run_folder(own) &&
      use_folder(own)) {
    looked_in.push_back(run_folder_path());
    if (list_htm_tree(htm_names, &error_number)) {
      print(k_program_folder_heading);
      print(format_text(k_folder_format, shown_folder(looked_in.back()).c_str()));
      return;
    }
  }
  std::string message = std::string(k_no_htm_folder) + k_looked_in_heading;
  for (const std::string& folder : looked_in) {
    message += format_text(k_folder_format, shown_folder(folder).c_str());
  }
  stop_for(message, {"list_folder", error_number, "htm"});
}

// A thumbnail's failure: cat/ itself, or one file in it.
std::string thumbnail_failure_message(const failure& failed) {
  if (failed.path == k_cat_folder) return k_no_cat_folder;
  return format_text(k_cannot_write_format, failed.path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool folder_given = false;
  start_console_program(argc, argv, &folder_given);
  print(k_catalogue_title);
  print(k_catalogue_explain);

  std::vector<std::string> htm_names;
  list_htm_folder(argc > 0 ? argv[0] : nullptr, folder_given, &htm_names);
  // The page's own parts first: one that cannot be read stops the run before it has copied
  // anything.
  failure failed;
  std::string head;
  std::string tail;
  if (!head_or_tail("head.htm", k_catalogue_head, &head, &failed)) {
    stop_for(format_text(k_cannot_read_format, "head.htm"), failed);
  }
  if (!head_or_tail("tail.htm", k_catalogue_tail, &tail, &failed)) {
    stop_for(format_text(k_cannot_read_format, "tail.htm"), failed);
  }
  // A page saved as one file gives up the thumbnail it holds inside as it is read for its row.
  cat_folder cat = listed_cat_folder();
  const embedded_thumbnails embedded{
      .wanted = [](std::string_view image_name) { return thumbnail_wanted(image_name); },
      .store =
          [&cat](const std::string& image_name, std::string_view bytes, bool* stored,
                 failure* cause) {
            return store_embedded_thumbnail(cat, image_name, bytes, stored, cause);
          },
      .maybe_wanted =
          [](std::string_view image_name) { return thumbnail_maybe_wanted(image_name); }};
  std::optional<gathered_rows> gathered = gather_rows(htm_names, &embedded, &failed);
  if (!gathered) stop_for(thumbnail_failure_message(failed), failed);
  htm_names.clear();
  std::vector<catalogue_row>& rows = gathered->rows;
  const row_counts& counts = gathered->counts;
  const std::vector<thread_entry> threads = group_saves(rows);
  thumbnail_counts thumbnails;
  if (!add_thumbnails(rows, threads, cat, &thumbnails, &failed)) {
    stop_for(thumbnail_failure_message(failed), failed);
  }
  // The posts' text first, under names of its own: the page that names it replaces the last one
  // only once it is whole, and the set the last page named goes only after that.
  std::string nonce;
  if (!fresh_nonce(&nonce)) stop_for(k_catalogue_failed, {"random_bytes", 0, k_catalogue_name});
  if (!write_text_chunks(rows, threads, nonce, &failed)) {
    stop_for(format_text(k_cannot_write_format, failed.path.c_str()), failed);
  }
  if (!write_catalogue(catalogue_bytes(head_with_nonce(head, nonce), rows, threads, tail),
                       &failed)) {
    stop_for(k_catalogue_failed, failed);
  }
  remove_other_text_sets(nonce);

  print(format_text(k_rows_format, static_cast<int>(threads.size()), static_cast<int>(rows.size()),
                    counts.from_rows, counts.from_pages));
  if (counts.older > 0) print(format_text(k_older_rows_format, counts.older));
  if (counts.stale > 0) print(format_text(k_stale_rows_format, counts.stale));
  if (counts.not_rows > 0) print(format_text(k_not_rows_format, counts.not_rows));
  if (counts.unreadable > 0) {
    print(format_text(k_unreadable_pages_format, counts.unreadable));
  }
  print(format_text(k_thumbnails_format, thumbnails.added, thumbnails.already_there,
                    static_cast<int>(thumbnails.not_found.size())));
  // The name it could not be written under: the list's own, or a numbered one where that is not
  // the program's.
  if (!report_missing(thumbnails.not_found, &failed)) {
    stop_for(format_text(k_cannot_write_format, failed.path.c_str()), failed);
  }
  print(format_text(k_written_format, k_catalogue_name));

  wait_for_enter();
  return 0;
}
