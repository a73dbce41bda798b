// The catalogue program's texts as Shift-JIS byte strings. Their readable UTF-8 source is
// catalogue_texts.def, the page's head among them made from head.htm.in and catalogue.js;
// tools/make_texts.cc turns it into the byte escapes of catalogue_texts_sjis.h.
#ifndef MORIVANE_CATALOGUE_CATALOGUE_TEXTS_H_
#define MORIVANE_CATALOGUE_CATALOGUE_TEXTS_H_

#include "catalogue/catalogue_texts_sjis.h"  // IWYU pragma: export

#endif  // MORIVANE_CATALOGUE_CATALOGUE_TEXTS_H_
