// The catalogue page, catalogue.htm: the head, the rows, the tail. The one file either program ever
// replaces, and only ever whole.
#ifndef MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_
#define MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_

#include <string>
#include <vector>

#include "catalogue/rows.h"

inline constexpr char k_catalogue_name[] = "catalogue.htm";

// The folder's own head.htm or tail.htm (`file_name`, in any letter case) as it stands, which the
// user may have edited; `built_in` with CR LF line ends when there is none. One that is there but
// cannot be read is a fatal stop, rather than a page quietly made with the other head.
std::string page_part(const std::string& file_name, const char* built_in);

// The page's bytes: `head`, every row's entry in order, `tail`.
std::string catalogue_bytes(const std::string& head, const std::vector<catalogue_row>& rows,
                            const std::string& tail);

// Writes `bytes` to a new file beside catalogue.htm and puts it in its place. On any failure the
// previous catalogue.htm is as it was, the new file is gone, and the run ends in a fatal stop.
void write_catalogue(const std::string& bytes);

#endif  // MORIVANE_CATALOGUE_CATALOGUE_PAGE_H_
