// The start and the end both programs share on their console: the process and its console set up,
// the folder argument taken, standard output buffered only when it is not a console; texts
// printed in text mode; the closing wait for Enter.
#ifndef MORIVANE_COMMON_CONSOLE_H_
#define MORIVANE_COMMON_CONSOLE_H_

#include <string_view>

// The bytes one read of a line takes (fgets' size): at most 11 of the line, whose rest stays
// pending for the next read.
inline constexpr int k_console_line_size = 12;

// Sets up the process and its console, and works in the folder given as the one argument, if any;
// `folder_given`, when given, says whether there was one. True when standard output is a console;
// it is then unbuffered, so that every text, a prompt without a line end included, shows before
// the program waits for input.
bool start_console_program(int argc, char** argv, bool* folder_given = nullptr);

// Prints `text` on standard output, each LF as CR LF, in the console's code page.
void print(std::string_view text);

// Prints the closing wait and reads one line: only the Enter key matters, and end of input ends
// the wait just as well.
void wait_for_enter();

#endif  // MORIVANE_COMMON_CONSOLE_H_
