// The entries the catalogue reads in htm/: its own, as listed, and the pages of every folder below
// it, as thread savers and archivers leave them (a folder per board or per thread, the thread's
// images and thumbnails beside its page). A link is never followed out of the tree: a symbolic
// link or a junction below htm/ is neither entered nor read, so no folder is met twice and none
// outside htm/ is read. Folders more than k_deepest_folder below htm/ are not looked in.
#ifndef MORIVANE_CATALOGUE_HTM_TREE_H_
#define MORIVANE_CATALOGUE_HTM_TREE_H_

#include <string>
#include <string_view>
#include <vector>

// A page as deep as this many folders below htm/ is read; none deeper.
inline constexpr int k_deepest_folder = 8;

// True for a folder that is a page's own and holds no pages: "<page>_files", where a browser's
// complete save keeps the page's images, in any letter case.
bool is_files_folder(std::string_view name);

// htm/'s own entries, list_folder's names as they are (pages, row files, folders), then every page
// (is_page_file_name) in the folders below it by its path below htm/, "/" between the names
// ("jun/b/123.htm"), in no particular order. The folders below htm/ are listed once each. False,
// with `error_number` set, when htm/ itself cannot be listed; a folder below it that cannot be
// listed holds no pages.
bool list_htm_tree(std::vector<std::string>* names, int* error_number);

#endif  // MORIVANE_CATALOGUE_HTM_TREE_H_
