// The list of the pages whose thumbnail was not found, missing-thumbnails.txt beside catalogue.htm:
// one file, replaced whole at each run that has more pages to name than the console lists, and
// removed by a run that has none to list there, so that it never names pages of an earlier run.
// Only a list this program wrote is ever replaced or removed; a file of that name that is anything
// else is left as it is, and the list goes under the next numbered name.
#ifndef MORIVANE_CATALOGUE_MISSING_LIST_H_
#define MORIVANE_CATALOGUE_MISSING_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

inline constexpr char k_missing_list_name[] = "missing-thumbnails.txt";

// The list's bytes: each page's name as the log gives it, its path below htm/ for a page in a
// folder there ("sub/a.htm", path_name_encodings), on a line of its own ended by CR LF.
std::string missing_list_bytes(const std::vector<std::string>& pages);

// True when `bytes` are a list as missing_list_bytes writes one: at least one line, every line a
// page's name (is_page_file_name), or its path below htm/ through names that are neither empty,
// "." nor "..", ended by CR LF. With `cut` the last line may
// also be a list's line cut short, after one whole line: what a write stopped part-way leaves.
bool is_missing_list(std::string_view bytes, bool cut = false);

// Puts `bytes` in the place of the list, as one step: a reader finds the earlier list or this one,
// whole, never a part. The place is the first name of missing-thumbnails.txt's sequence
// (missing-thumbnails_0001.txt, ...) that is free or holds a list; `name` is set to it. False,
// with `failed` set, when it cannot be written; the earlier list is then as it was.
bool replace_missing_list(std::string_view bytes, std::string* name, failure* failed);

// Removes the list an earlier run left in that place, if there is one; anything else there stays.
void remove_missing_list();

#endif  // MORIVANE_CATALOGUE_MISSING_LIST_H_
