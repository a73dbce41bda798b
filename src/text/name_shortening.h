// Shortening a name so that it fits the system's limit on the length of a name: a numbered name
// (foo_0001.txt) is longer than the name it is made from, which may already be as long as the
// system allows. The limit itself is the platform's; where a name may be cut is this file's.
#ifndef MORIVANE_TEXT_NAME_SHORTENING_H_
#define MORIVANE_TEXT_NAME_SHORTENING_H_

#include <string_view>

// True when a name (of one entry, without folders) is not longer than the system allows.
using name_fits_test = bool (*)(std::string_view name);

// The longest start of `base` that, with `tail` behind it, makes a name `fits` accepts: `base`
// itself when the whole fits. A base that is text is cut between two of its characters, any other
// between two bytes. Empty when not even `tail` alone fits.
std::string_view fitting_base(std::string_view base, std::string_view tail, name_fits_test fits);

#endif  // MORIVANE_TEXT_NAME_SHORTENING_H_
