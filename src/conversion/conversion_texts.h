// The page conversion's texts as Shift-JIS byte strings. Their readable UTF-8 source is
// conversion_texts.def; tools/make_texts.cc turns it into the byte escapes of
// conversion_texts_sjis.h.
#ifndef MORIVANE_CONVERSION_CONVERSION_TEXTS_H_
#define MORIVANE_CONVERSION_CONVERSION_TEXTS_H_

#include "conversion/conversion_texts_sjis.h"  // IWYU pragma: export

#endif  // MORIVANE_CONVERSION_CONVERSION_TEXTS_H_
