// The console dialogue's texts as Shift-JIS byte strings. Their readable UTF-8 source is
// console_texts.def; tools/make_texts.cc turns it into the byte escapes of console_texts_sjis.h.
#ifndef MORIVANE_CONSOLE_CONSOLE_TEXTS_H_
#define MORIVANE_CONSOLE_CONSOLE_TEXTS_H_

#include "console/console_texts_sjis.h"  // IWYU pragma: export

#endif  // MORIVANE_CONSOLE_CONSOLE_TEXTS_H_
