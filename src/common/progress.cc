// The progress line. The clock is read after each page, which costs a few nanoseconds; the text is
// written only when the line is due, never for every page.
#include "common/progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/common_texts.h"
#include "common/text_output.h"
#include "platform/platform.h"

namespace {

using progress_clock = std::chrono::steady_clock;

constexpr auto k_quiet_start = std::chrono::seconds(1);
constexpr auto k_between_lines = std::chrono::milliseconds(100);

bool g_on = false;
int g_total = 0;
progress_clock::time_point g_next;  // when the line is due next
std::size_t g_shown = 0;            // the bytes of the line on the screen, 0 when none is

}  // namespace

void start_progress(bool on_console, int total) {
  g_on = on_console;
  g_total = total;
  g_next = progress_clock::now() + k_quiet_start;
}

void show_progress(int done) {
  if (!g_on) return;
  const progress_clock::time_point now = progress_clock::now();
  if (now < g_next) return;
  g_next = now + k_between_lines;
  const std::string line = format_text(k_progress_format, done, g_total);
  write_console(stdout, "\r" + line);
  // Every byte of the Shift-JIS line takes at least one column: as many spaces cover it.
  g_shown = line.size();
}

void erase_progress() {
  if (g_shown == 0) return;
  // Carriage returns and spaces read the same in every encoding a console may show, so they go
  // out as they are, from a fixed buffer.
  constexpr std::string_view k_spaces = "                                                        ";
  std::fputc('\r', stdout);
  std::fwrite(k_spaces.data(), 1, std::min(g_shown, k_spaces.size()), stdout);
  std::fputc('\r', stdout);
  std::fflush(stdout);
  g_shown = 0;
}
