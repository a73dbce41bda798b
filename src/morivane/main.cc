// The run driver: the console dialogue and the run over every page of the folder (the current one,
// or the one given as the argument). A failure anywhere in the run comes up to here, which stops
// it with the failure's message.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "common/fatal.h"
#include "common/listing.h"
#include "common/progress.h"
#include "common/text_output.h"
#include "conversion/conversion_texts.h"
#include "conversion/convert_page.h"
#include "conversion/read_ahead.h"
#include "conversion/run_log.h"
#include "morivane/morivane_texts.h"
#include "platform/platform.h"

namespace {

// A Yes: "Y" or "y", or the full-width "Ｙ" or "ｙ" that the Japanese input method types, in
// Shift-JIS (a console in code page 932) or in UTF-8 (a UTF-8 terminal, a chcp 65001 console).
bool is_yes(std::string_view answer) {
  constexpr std::string_view k_full_width_yes[] = {"\x82\x78", "\x82\x99", "\xEF\xBC\xB9",
                                                   "\xEF\xBD\x99"};
  if (answer.starts_with('Y') || answer.starts_with('y')) return true;
  return std::ranges::any_of(k_full_width_yes,
                             [&](std::string_view yes) { return answer.starts_with(yes); });
}

// Each step's own message: fixed texts, without the system's reason.
const char* message_of(failed_step step) {
  switch (step) {
    case failed_step::read_page:
      return k_page_not_found;
    case failed_step::write_row:
      return k_row_failed;
    case failed_step::write_log:
    case failed_step::write_flags:
      break;
  }
  return k_log_failed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool on_console = start_console_program(argc, argv);

  for (const char* text : {k_banner_top, k_banner_title, k_banner_bottom, k_explain_purpose,
                           k_explain_scope, k_explain_output, k_explain_numbering, k_explain_end}) {
    print(text);
  }

  // An answer takes at most 11 bytes of one input line; the rest of a longer line stays pending
  // and is what the closing wait then reads.
  char answer_line[k_console_line_size] = {};
  constexpr int k_last = k_console_line_size - 1;
  do {
    print(k_prompt);
    // Only a read that takes all 11 bytes puts its terminating zero in the last place.
    answer_line[k_last] = 'x';
    // End of input can never bring an answer: take it as a No rather than ask forever.
    if (std::fgets(answer_line, k_console_line_size, stdin) == nullptr) return 0;
    // No answer, and the line goes on past the 11 bytes: no one types that. Input that never ends
    // and never brings a line end (/dev/zero) would otherwise ask forever, so it ends the dialogue
    // as end of input does. A short line that gives no answer asks again.
    const bool line_goes_on = answer_line[k_last] == '\0' && answer_line[k_last - 1] != '\n';
    if (answer_line[0] == '\0' && line_goes_on) return 0;
  } while (answer_line[0] == '\0');
  if (!is_yes(answer_line)) return 0;
  print("\n");

  std::vector<std::string> pages;
  // A folder that cannot be listed is not an empty one: the run stops as at a page it cannot open.
  if (!find_pages(&pages)) fatal_stop(k_page_not_found);
  if (pages.empty()) {
    print(k_no_pages);
  } else {
    run_log log;
    failure failed;
    if (!open_run_log(log, &failed)) fatal_stop(k_log_failed);
    int page_count = 0;
    {
      read_ahead ahead(pages, platform_pages());
      start_progress(on_console, static_cast<int>(pages.size()));
      conversion_failure page_failed;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        // The stop comes before the read-ahead goes: its workers are left as they are.
        if (!convert_page(pages[i], ahead.take(i), log, &page_failed)) {
          fatal_stop(message_of(page_failed.step));
        }
        ahead.done(i);
        show_progress(++page_count);
      }
    }
    if (!close_run_log(log, &failed)) fatal_stop(k_log_failed);
    erase_progress();
    print(format_text(k_summary_format, page_count, log.name.c_str()));
    sleep_ms(k_stop_pause_ms);
  }

  wait_for_enter();
  return 0;
}
