// The texts both programs use, as Shift-JIS byte strings. Their readable UTF-8 source is
// common_texts.def; tools/make_texts.cc turns it into the byte escapes of common_texts_sjis.h.
#ifndef MORIVANE_COMMON_COMMON_TEXTS_H_
#define MORIVANE_COMMON_COMMON_TEXTS_H_

#include "common/common_texts_sjis.h"  // IWYU pragma: export

#endif  // MORIVANE_COMMON_COMMON_TEXTS_H_
