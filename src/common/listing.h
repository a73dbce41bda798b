// The folders a run works with, as the run knows them: each listed once, when first needed, plus
// the names the run has created there or found taken since. The platform gives a folder's names as
// the system holds them; which of them are pages, the order the pages are converted in, and when a
// name counts as taken are decided here, the same way on every system.
//
// The folder the run works in (".") and its subfolders ("cat") are asked different questions. In
// the folder the run chooses the names of what it writes, and a name is taken in any letter case,
// as on the home platform, so that both builds choose the same names. A subfolder is asked whether
// it holds a name in exactly those bytes, as a link to it must spell it.
#ifndef MORIVANE_COMMON_LISTING_H_
#define MORIVANE_COMMON_LISTING_H_

#include <string>
#include <vector>

// The pages of the folder the run works in, by the names the system holds: the entries whose names
// are a page's (is_page_file_name: .htm, .html, .mht, .mhtml in any letter case), from the
// folder's one listing. In the order the system lists them where that is the home platform's own
// (Windows); elsewhere in the order NTFS lists them, letters a to z compared as A to Z, ties broken
// by bytes, so that runs are repeatable and the same as on Windows. A run calls it once: it takes
// the listing's names. False when the folder cannot be listed (no permission to read it, or a
// folder given as the argument that cannot be entered), which is not the same as a folder without
// pages.
bool find_pages(std::vector<std::string>* pages);

// True when `name` (no folder before it) is taken in the folder the run works in: an entry (file or
// folder) of that name was there when the folder was listed, or this run created it or found it
// taken since, letters compared as the platform folds them (folded_name), and on Windows short 8.3
// names matching too. A name that appears after the listing is caught by the exclusive create.
bool name_is_taken(const std::string& name);

// True when the subfolder `folder` ("cat") could be listed.
bool subfolder_was_listed(const std::string& folder);

// True when the subfolder in `name` ("cat/1c.jpg") holds it in exactly these bytes: it was there
// when the subfolder was listed, or this run created it or found it taken since.
bool subfolder_holds(const std::string& name);

// This run created `name`, in the folder it works in or in a subfolder ("cat/1c.jpg"), or found it
// taken by an exclusive create: from now on it is known to be there.
void note_name(const std::string& name);

// This run removed `name`, in the folder it works in or in a subfolder: from now on it is free.
void forget_name(const std::string& name);

#endif  // MORIVANE_COMMON_LISTING_H_
