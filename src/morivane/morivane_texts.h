// Morivane's console dialogue as Shift-JIS byte strings. Their readable UTF-8 source is
// morivane_texts.def; tools/make_texts.cc turns it into the byte escapes of morivane_texts_sjis.h.
#ifndef MORIVANE_MORIVANE_MORIVANE_TEXTS_H_
#define MORIVANE_MORIVANE_MORIVANE_TEXTS_H_

#include "morivane/morivane_texts_sjis.h"  // IWYU pragma: export

#endif  // MORIVANE_MORIVANE_MORIVANE_TEXTS_H_
