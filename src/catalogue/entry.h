// A thread's entry in the catalogue: its row, with the facts read from its page. Each entry is one
// table row that carries them as attributes for style sheets and scripts (data-posted and
// data-saved in milliseconds since the epoch, data-replies, data-board "<board server>/<board>" or
// as the page names it (board_of_host), data-board-name, data-thread, data-state "expiring",
// "full" or "gone", data-expires the time an expiry note gives, data-deleted the posts deleted;
// each empty where unknown or not said; data-saves, how many saves of the thread there are) and
// shows them in a cell of its own, class "facts", with the list of the thread's saves where it has
// more than one, each a link to its page. A not-found page's entry is of the class "gone", every
// other one's "thread".
#ifndef MORIVANE_CATALOGUE_ENTRY_H_
#define MORIVANE_CATALOGUE_ENTRY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/rows.h"

// The board's own clock, Japan time (UTC+9), in its form: "25/11/08(土) 13:42", Shift-JIS.
std::string board_time(std::int64_t milliseconds);

// The date alone, in Japan time: "25/11/08".
std::string board_date(std::int64_t milliseconds);

// The entry's bytes, CR LF at its end: the row with the attributes in its <tr>, the thumbnail
// loaded lazily (or the placeholder in place of one that is not in cat/), and the facts' cell at
// its end. What comes from the page is escaped; the first line keeps its markup, as in the row.
// `saves` are the thread's saves, `row` among them, in the order the list gives them; a save alone
// may give none.
std::string entry_bytes(const catalogue_row& row,
                        const std::vector<const catalogue_row*>& saves = {});

#endif  // MORIVANE_CATALOGUE_ENTRY_H_
