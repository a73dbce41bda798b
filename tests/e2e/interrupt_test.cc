// Interrupts at the worst instants, made to come there: a preloaded library
// (no_unnamed_files_shim.cc) takes the program's open() and raises SIGINT right after the
// exclusive create of a row file, before the program can mark it for removal. With unnamed files
// refused, the program creates its files under their names, as on macOS and on file systems
// without O_TMPFILE: an interrupt there must still leave a row file whole or absent, never empty,
// and never a record without its flags beside a whole row file.
#include <csignal>

#include "harness.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

const char* const k_preloads = "a preloaded library takes the program's open(); POSIX only";

e2e_case under_shim(e2e_case c, std::vector<std::string> switches) {
  c.setup.run.environment = {"LD_PRELOAD=" MORIVANE_SHIM_PATH};
  for (std::string& setting : switches) c.setup.run.environment.push_back(std::move(setting));
  c.platforms = runs_on::posix;
  c.posix_only_because = k_preloads;
  return c;
}

std::vector<e2e_case> shim_cases() {
  std::vector<e2e_case> cases;
  // Files created under their names write the same bytes.
  cases.push_back(under_shim(
      {.what = "a run without unnamed files",
       .setup = {.before = plus(k_one_page, {{"a.txt", "mine"}})},
       .expect = {.out = full_run(1),
                  .after = plus(k_one_page, {{"a.txt", "mine"},
                                             {"a_0001.txt", row("a.htm", k_image, "first")},
                                             {"log.csv", log_file("a.htm,1,1\n")}})}},
      {"MORIVANE_SHIM_NO_UNNAMED_FILES=1"}));
  // SIGINT the instant the row file exists, empty: the page's row file and its record are one span
  // of file work, which the signal waits for; the run then ends by it, the row whole and its flags
  // in the log. What the program printed is still in its buffer (the output is a pipe) and goes
  // with the process.
  e2e_case interrupted =
      under_shim({.what = "an interrupt right after a row file is created",
                  .setup = {.before = k_one_page},
                  .expect = {.out = "", .status = -1, .after = k_one_page_done}},
                 {"MORIVANE_SHIM_NO_UNNAMED_FILES=1", "MORIVANE_SHIM_INTERRUPT_AFTER_CREATE=.txt"});
  interrupted.expect.signal = SIGINT;
  cases.push_back(interrupted);
  // SIGINT in the middle of the log's write of the second page's name, which then fails: the
  // write is one deferred-interrupt section, so the log is first cut back to its last whole record
  // and the run then ends by the signal, before the second page's row.
  const std::vector<entry> two_pages = {{"a.htm", k_page}, {"b.htm", k_page}};
  e2e_case torn = under_shim(
      {.what = "an interrupt in a failing write of the log leaves its last record whole",
       .setup = {.before = two_pages},
       .expect = {.out = "",
                  .status = -1,
                  .after = plus(two_pages, {{"a.txt", row("a.htm", k_image, k_page_row_line)},
                                            {"log.csv", log_file("a.htm,1,1\n")}})}},
      {"MORIVANE_SHIM_NO_UNNAMED_FILES=1", "MORIVANE_SHIM_TEAR_WRITE_TO=log.csv",
       "MORIVANE_SHIM_TEAR_WRITE_AT=b.htm"});
  torn.expect.signal = SIGINT;
  cases.push_back(torn);
  return cases;
}

MORIVANE_E2E_CASES(shim, shim_cases());

}  // namespace
