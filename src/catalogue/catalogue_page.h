// The catalogue page, catalogue.htm: the head, the rows, the tail. The one file either program ever
// replaces, and only ever whole.
#ifndef MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_
#define MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/rows.h"
#include "catalogue/threads.h"
#include "common/failure.h"

inline constexpr char k_catalogue_name[] = "catalogue.htm";

// The folder's own head.htm or tail.htm (`file_name`, in any letter case) as it stands, which the
// user may have edited, into `text`; `built_in` with CR LF line ends when there is none. One that
// is there but cannot be read is a failure, false with `failed` set, rather than a page quietly
// made with the other head.
bool head_or_tail(const std::string& file_name, const char* built_in, std::string* text,
                  failure* failed);

// The entries of `threads` (group_saves' of `rows`) in the order the page has them, by their
// places in `threads`: every thread's in order, those whose shown save is a saved not-found page
// after all the others. The page (catalogue_bytes) and its text (text_chunks) both take it.
std::vector<std::size_t> page_order(const std::vector<catalogue_row>& rows,
                                    const std::vector<thread_entry>& threads);

// The page's bytes: `head`, each entry of `threads` in page_order, `tail`.
std::string catalogue_bytes(const std::string& head, const std::vector<catalogue_row>& rows,
                            const std::vector<thread_entry>& threads, const std::string& tail);

// Writes `bytes` to a new file beside catalogue.htm and puts it in its place, the two one
// deferred-interrupt section (hold_interrupts). On any failure the previous catalogue.htm is as it
// was, the new file is gone, and it is false with `failed` set. A new file that cannot be written
// (create_atomically) comes back with the section still held, so that an interrupt meanwhile waits
// for the caller's stop; a caller that goes on releases it.
bool write_catalogue(const std::string& bytes, failure* failed);

#endif  // MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_
