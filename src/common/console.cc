// The programs' console start and end.
#include "common/console.h"

#include <cstdio>

#include "common/common_texts.h"
#include "common/fatal.h"
#include "common/pending_write.h"
#include "common/text_output.h"
#include "platform/platform.h"

// Call this before anything is printed, since C allows setvbuf only ahead of every other operation
// on the stream.
bool start_console_program(int argc, char** argv, bool* folder_given) {
  init_process(finish_pending_write);
  // Installed ahead of the steps below, so that a failed new in them ends the run with its
  // message.
  stop_on_allocation_failure();
  const bool given = use_folder_argument(argc, argv);
  if (folder_given != nullptr) *folder_given = given;
  const bool on_console = init_console();
  if (on_console) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    // Output to a file or pipe may stay in this buffer until it fills, is flushed or the program
    // exits.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);  // never buffered
  return on_console;
}

void print(std::string_view text) { write_console(stdout, to_crlf(text)); }

void wait_for_enter() {
  print(k_closing_wait);
  char line[k_console_line_size];
  (void)std::fgets(line, sizeof line, stdin);
}
