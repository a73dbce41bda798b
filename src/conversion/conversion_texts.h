// The page conversion's texts as Shift-JIS byte strings.
#ifndef MORIVANE_CONVERSION_CONVERSION_TEXTS_H_
#define MORIVANE_CONVERSION_CONVERSION_TEXTS_H_

#define MORIVANE_TEXT(name, text) inline constexpr char name[] = text;
#include "conversion/conversion_texts.def"
#undef MORIVANE_TEXT

#endif  // MORIVANE_CONVERSION_CONVERSION_TEXTS_H_
