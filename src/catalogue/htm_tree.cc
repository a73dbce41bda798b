// htm/'s tree, walked with a list of the folders still to look in rather than by recursion, so
// that the depth limit is the only bound on what it holds.
#include "catalogue/htm_tree.h"

#include <utility>

#include "platform/platform.h"
#include "text/page_names.h"

bool is_files_folder(std::string_view name) {
  return name.size() > 6 && ends_with_folded(name, "_files");
}

bool list_htm_tree(std::vector<std::string>* names, int* error_number) {
  struct folder_below {
    std::string path;  // below htm/: "jun/b"
    int depth;         // folders below htm/, 1 for htm/'s own
  };
  std::vector<folder_below> to_list;
  std::vector<std::string> listed;
  std::vector<folder_entry> kinds;
  if (!list_folder_kinds("htm", &listed, &kinds, error_number)) {
    *names = std::move(listed);  // what a failed listing gave, as list_folder keeps it
    return false;
  }
  // htm/'s own entries stay as listed, a link among them: a page's name there is read as before.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (kinds[i] == folder_entry::folder && !is_files_folder(listed[i])) {
      to_list.push_back({listed[i], 1});
    }
  }
  *names = std::move(listed);
  while (!to_list.empty()) {
    const folder_below folder = std::move(to_list.back());
    to_list.pop_back();
    if (!list_folder_kinds("htm/" + folder.path, &listed, &kinds)) continue;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      std::string path = folder.path + "/" + listed[i];
      if (kinds[i] == folder_entry::folder) {
        if (folder.depth < k_deepest_folder && !is_files_folder(listed[i])) {
          to_list.push_back({std::move(path), folder.depth + 1});
        }
      } else if (kinds[i] == folder_entry::other && is_page_file_name(listed[i])) {
        names->push_back(std::move(path));
      }
    }
  }
  return true;
}
