// The console dialogue's texts as Shift-JIS byte strings.
#ifndef MORIVANE_CONSOLE_CONSOLE_TEXTS_H_
#define MORIVANE_CONSOLE_CONSOLE_TEXTS_H_

#define MORIVANE_TEXT(name, text) inline constexpr char name[] = text;
#include "console/console_texts.def"
#undef MORIVANE_TEXT

#endif  // MORIVANE_CONSOLE_CONSOLE_TEXTS_H_
