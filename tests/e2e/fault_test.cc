// Fault tests: the built program against what can go wrong around it. A full disk (a small tmpfs,
// no mock), pages that cannot be read, a log that cannot be created, symbolic links, closed
// standard streams, an early-closing pipe, line breaks in names, and interruption. Each case
// checks the message, the stream it went to, the exit status, every entry of the folder (so every
// earlier page's row file and record are whole and nothing that was there before has changed),
// and the files beside the folder.
//
// Several faults need root (mounting the tmpfs, dropping to user nobody with setpriv); CI runs as
// root, and elsewhere those cases say why they skip.
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "case_name.h"
#include "harness.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

const char* const k_needs_setpriv =
    "runs the program as another user, and Wine keeps one prefix per user";
const char* const k_no_posix_names = "the name holds bytes a Windows name cannot";

// --- A full disk -------------------------------------------------------------------------------
//
// The folder is a tmpfs of a few 4 KiB blocks, and the pages are empty, so they take none. The
// log takes one block from its header on, every row file one more; the cases are laid out so that
// the disk is full exactly when a row file, a page's name or a record's flags need the next block.

// A page name of `length` bytes that starts with its two-digit number, so names sort by number.
std::string long_name(int number, std::size_t length) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return digits + std::string(length - 6, 'n') + ".htm";
}

std::string base_of(const std::string& page) { return page.substr(0, page.size() - 4); }

// Empty pages with long names (250 bytes unless `lengths` says otherwise), and for the first
// `converted` of them their rows and records; `named` adds the next page's name alone.
struct long_pages {
  std::vector<entry> pages;
  std::vector<entry> rows;
  std::string log;
};

long_pages make_long_pages(const std::vector<std::size_t>& lengths, int converted, bool named) {
  long_pages made{{}, {}, k_log_header};
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::string name = long_name(static_cast<int>(i + 1), lengths[i]);
    made.pages.push_back({name, ""});
    if (static_cast<int>(i) < converted) {
      made.rows.push_back({base_of(name) + ".txt", row(name, "", "")});
      made.log += name + ",0,0\r\n";
    } else if (static_cast<int>(i) == converted && named) {
      made.log += name;
    }
  }
  return made;
}

std::vector<e2e_case> disk_full_cases() {
  std::vector<e2e_case> cases;
  {
    // Blocks: the log 1, the rows of p01 to p03 3; p04's row finds the disk full.
    const std::vector<entry> pages = empty_pages(5);
    cases.push_back(
        {.what = "disk full while a row file is written",
         .setup = {.before = pages, .run = {.disk_blocks = 4, .free_blocks = 4}},
         .expect = {.out = k_started + k_row_failed,
                    .status = 1,
                    .after = plus(plus(pages, empty_rows(3)),
                                  {{"log.csv", log_file(empty_records(3)) + "p04.htm"}})}});
  }
  // The log's first block fills up with records of 256 bytes: after the header and 15 records it
  // has 4096 - 43 - 15 * 256 = 213 bytes left. The disk holds the log's block and one block for
  // each row file that gets written; the log's second block is never there.
  const auto log_full = [&](const char* what, const long_pages& made,
                            const std::vector<entry>& more_rows, std::uint64_t blocks) {
    cases.push_back(
        {.what = what,
         .setup = {.before = made.pages, .run = {.disk_blocks = blocks, .free_blocks = blocks}},
         .expect = {.out = k_started + k_log_failed,
                    .status = 1,
                    .after = plus(plus(plus(made.pages, made.rows), more_rows),
                                  {{"log.csv", made.log}})}});
  };
  // 213 bytes are less than the 16th name. Part of the name is written before the disk is found
  // full, and must go.
  log_full("disk full while a name is appended to the log",
           make_long_pages(std::vector<std::size_t>(17, 250), 15, false), {}, 16);
  {
    // The 16th name is short enough to leave 3 bytes of the first block: its row takes the last
    // block, and its flags do not fit. The log keeps the whole name.
    std::vector<std::size_t> lengths(17, 250);
    lengths[15] = 4096 - 3 - k_log_header.size() - std::size_t{15} * 256;
    const long_pages made = make_long_pages(lengths, 15, true);
    const std::string last = made.pages[15].name;
    log_full("disk full while the flags are appended to the log", made,
             {{base_of(last) + ".txt", row(last, "", "")}}, 17);
  }
  {
    // The 16th name leaves exactly its flags' 6 bytes of the first block: the 17th page's piece,
    // the 16th's flags and the 17th's name, gets only the flags out. They stay, and the log ends
    // in the 16th page's whole record.
    std::vector<std::size_t> lengths(17, 250);
    lengths[15] = 4096 - 6 - k_log_header.size() - std::size_t{15} * 256;
    log_full("disk full after the flags, before the next name", make_long_pages(lengths, 16, false),
             {}, 17);
  }
  cases.push_back({.what = "disk full before the log's header",
                   .setup = {.before = {{"a.htm", ""}, {"filler.dat", std::string(4096, 'f')}},
                             .run = {.disk_blocks = 1, .free_blocks = 0}},
                   .expect = {
                       .out = k_started + k_log_failed,
                       .status = 1,
                       .after = {{"a.htm", ""},
                                 {"filler.dat", std::string(4096, 'f')},
                                 {"log.csv", ""}}  // created, and cut back to nothing
                   }});
  return cases;
}

// --- Pages that cannot be read, a log that cannot be created, links, streams, names -------------

// The start of big.htm, a sparse page of 256 MiB, where a page is to take its time: without an
// anchor, it is read to its end. Larger than the read-ahead's window, it is read alone at its
// turn: no page behind it has been opened yet.
const std::string k_slow_page_head = "<html><body>no thread here";

// Removes x.htm while the program reads big.htm, the page before it: once the log ends in
// big.htm's name, the program is stopped, checked to be still there, and let go on.
void remove_x_while_big_is_read(pid_t pid, const fs::path& work) {
  const fs::path x = work / "x.htm";
  if (!fs::exists(x) || !fs::exists(work / "log.csv")) return;
  const std::string log = read_file(work / "log.csv");
  if (!log.ends_with("big.htm")) return;
  kill(pid, SIGSTOP);
  if (read_file(work / "log.csv").ends_with("big.htm")) fs::remove(x);
  kill(pid, SIGCONT);
}

// Once the log ends in big.htm's name, the program is stopped, its log renamed to log.old and
// log.csv made a link to ../outside.csv or a file of someone else's, and the program let go on.
void swap_log_while_big_is_read(pid_t pid, const fs::path& work, bool link) {
  const fs::path log = work / "log.csv";
  if (!fs::exists(log) || fs::exists(work / "log.old")) return;
  if (!read_file(log).ends_with("big.htm")) return;
  kill(pid, SIGSTOP);
  fs::rename(log, work / "log.old");
  if (link) {
    fs::create_symlink("../outside.csv", log);
  } else {
    write_file(log, "theirs");
  }
  kill(pid, SIGCONT);
}

// A page named like a page after a.htm that cannot be read: a stop before anything of it reaches
// the log, with a.htm converted, and nothing of z.htm behind it, which was read ahead.
e2e_case unreadable_page(const char* what, const entry_content& content) {
  const std::vector<entry> before = plus(k_one_page, {{"x.htm", content}, {"z.htm", k_page}});
  return {.what = what,
          .setup = {.before = before},
          .expect = {.out = k_started + k_page_not_found,
                     .status = 1,
                     .after = plus(before, {{"a.txt", row("a.htm", k_image, "first")},
                                            {"log.csv", log_file("a.htm,1,1\n")}})}};
}

std::vector<e2e_case> other_cases() {
  std::vector<e2e_case> cases;

  e2e_case no_permission = unreadable_page("a page without read permission", k_page);
  no_permission.platforms = runs_on::posix;
  no_permission.posix_only_because = k_needs_setpriv;
  no_permission.setup.unreadable = {"x.htm"};
  no_permission.setup.run.as_nobody = true;
  cases.push_back(no_permission);
  e2e_case dangling = unreadable_page("a page that is a dangling link", link_to("gone.dat"));
  dangling.platforms = runs_on::posix;
  dangling.posix_only_because = "Wine's directory search leaves a dangling link out";
  cases.push_back(dangling);
  cases.push_back(unreadable_page("a page that is a FIFO", k_fifo));
  cases.push_back({.what = "a page removed after the run started",
                   .setup = {.before = {{"x.htm", k_page}},
                             .sparse_page_size = std::uint64_t{256} << 20,
                             .sparse_page_head = k_slow_page_head,
                             .run = {.while_running = remove_x_while_big_is_read}},
                   .expect = {.out = k_started + k_page_not_found,
                              .status = 1,
                              .after = {{"big.txt", row("big.htm", "", "")},
                                        {"log.csv", log_file("big.htm,0,0\n")}}}});

  cases.push_back(
      {.what = "a log that cannot be created in a read-only folder",
       .setup = {.before = k_one_page, .run = {.as_nobody = true, .read_only_folder = true}},
       .expect = {.out = k_started + k_log_failed, .status = 1, .after = k_one_page},
       .platforms = runs_on::posix,
       .posix_only_because = k_needs_setpriv});

  cases.push_back(
      {.what = "a folder that cannot be listed",
       .setup = {.before = k_one_page, .run = {.as_nobody = true, .unlistable_folder = true}},
       .expect = {.out = k_started + k_page_not_found, .status = 1, .after = k_one_page},
       .platforms = runs_on::posix,
       .posix_only_because = k_needs_setpriv});
  // Given as the argument, a folder that cannot be listed stops the run as the current one does.
  cases.push_back(
      {.what = "a folder given as the argument that cannot be listed",
       .setup = {.before = k_one_page,
                 .outside = {{"outside.htm", k_page}},
                 .run = {.as_nobody = true, .unlistable_folder = true, .folder_as_argument = true}},
       .expect = {.out = k_started + k_page_not_found, .status = 1, .after = k_one_page},
       .platforms = runs_on::posix,
       .posix_only_because = k_needs_setpriv});
  // Control characters in names: percent-encoded in the links. In the log, a name that begins with
  // a tab or a carriage return gets the single quote of a name that begins like a formula, a field
  // with a line break in it is quoted, and the name keeps its own bytes, so an LF in it stays LF
  // while the record still ends in CR LF.
  struct control_name {
    std::string page;    // the name on disk
    std::string link;    // as the row links to it
    std::string logged;  // its field in the log
  };
  const struct {
    const char* what;
    std::vector<control_name> names;
  } control_names[] = {
      {"a tab or a carriage return at the start of a name",
       {{"\tt.htm", "%09t.htm", "'\tt.htm"}, {"\rr.htm", "%0Dr.htm", "\"'\rr.htm\""}}},
      {"line breaks in page names",
       {{"a\nb.htm", "a%0Ab.htm", "\"a\nb.htm\""}, {"c\rd.htm", "c%0Dd.htm", "\"c\rd.htm\""}}},
  };
  for (const auto& c : control_names) {
    std::vector<entry> pages;
    std::vector<entry> rows;
    std::string log = k_log_header;
    for (const control_name& name : c.names) {
      pages.push_back({name.page, k_page});
      rows.push_back({base_of(name.page) + ".txt", row(name.link, k_image, "first")});
      log += name.logged + ",1,1\r\n";
    }
    cases.push_back({.what = c.what,
                     .setup = {.before = pages},
                     .expect = {.out = full_run(static_cast<int>(c.names.size())),
                                .after = plus(plus(pages, rows), {{"log.csv", log}})},
                     .platforms = runs_on::posix,
                     .posix_only_because = k_no_posix_names});
  }

  // The log has one handle for the run: swapped for a link to a file outside, or for another
  // file, in the middle of the run, it still gets every record, and nothing else changes.
  for (const bool link : {true, false}) {
    cases.push_back(
        {.what = link ? "the log swapped for a link during the run"
                      : "the log swapped for another file during the run",
         .setup = {.before = {{"a.htm", k_page}, {"c.htm", k_page}},
                   .outside = {{"outside.csv", "mine"}},
                   .sparse_page_size = std::uint64_t{256} << 20,
                   .sparse_page_head = k_slow_page_head,
                   .run = {.while_running =
                               [link](pid_t pid, const fs::path& work) {
                                 swap_log_while_big_is_read(pid, work, link);
                               }}},
         .expect = {.out = full_run(3),
                    .after = {{"a.htm", k_page},
                              {"c.htm", k_page},
                              {"a.txt", row("a.htm", k_image, "first")},
                              {"big.txt", row("big.htm", "", "")},
                              {"c.txt", row("c.htm", k_image, "first")},
                              {"log.old", log_file("a.htm,1,1\nbig.htm,0,0\nc.htm,1,1\n")},
                              {"log.csv", link ? link_to("../outside.csv") : "theirs"}}}});
  }

  // Nothing is ever written through a link: a link named like a row file or the log is a taken
  // name, wherever it points, and a page that is a link is read wherever it points.
  cases.push_back({.what = "a dangling link foo.txt is a taken name",
                   .setup = {.before = {{"foo.htm", k_page}, {"foo.txt", link_to("gone.txt")}}},
                   .expect = {.out = full_run(1),
                              .after = {{"foo.htm", k_page},
                                        {"foo.txt", link_to("gone.txt")},
                                        {"foo_0001.txt", row("foo.htm", k_image, "first")},
                                        {"log.csv", log_file("foo.htm,1,1\n")}}}});
  cases.push_back(
      {.what = "a link foo.txt to a file outside is a taken name",
       .setup = {.before = {{"foo.htm", k_page}, {"foo.txt", link_to("../outside.txt")}},
                 .outside = {{"outside.txt", "mine"}}},
       .expect = {.out = full_run(1),
                  .after = {{"foo.htm", k_page},
                            {"foo.txt", link_to("../outside.txt")},
                            {"foo_0001.txt", row("foo.htm", k_image, "first")},
                            {"log.csv", log_file("foo.htm,1,1\n")}}}});
  cases.push_back(
      {.what = "a dangling link log.csv is a taken name",
       .setup = {.before = plus(k_one_page, {{"log.csv", link_to("gone.csv")}})},
       .expect = {.out = full_run(1, "log_0001.csv"),
                  .after = plus(k_one_page, {{"log.csv", link_to("gone.csv")},
                                             {"a.txt", row("a.htm", k_image, "first")},
                                             {"log_0001.csv", log_file("a.htm,1,1\n")}})}});
  cases.push_back({.what = "a page that links to a file outside is read",
                   .setup = {.before = {{"link.htm", link_to("../outside.htm")}},
                             .outside = {{"outside.htm", k_page}}},
                   .expect = {.out = full_run(1),
                              .after = {{"link.htm", link_to("../outside.htm")},
                                        {"link.txt", row("link.htm", k_image, "first")},
                                        {"log.csv", log_file("link.htm,1,1\n")}}}});

  // Started with standard output and standard error closed, morivane must not let the log or a
  // row file take their numbers, or a message would land in that file.
  cases.push_back(
      {.what = "closed standard output and error",
       .setup = {.before = k_one_page, .run = {.close_output = true}},
       .expect = {.out = "", .after = k_one_page_done},
       .platforms = runs_on::posix,
       .posix_only_because = "Windows keeps descriptors 0 to 2 for the standard streams"});
  cases.push_back(
      {.what = "closed standard output and error and an allocation failure",
       .setup = {.before = k_one_page,
                 .sparse_page_size = std::uint64_t{2} << 30,
                 .run = {.address_space_limit = std::uint64_t{1} << 30, .close_output = true}},
       .expect = {.out = "",
                  .status = 253,
                  .after = plus(k_one_page, {{"a.txt", row("a.htm", k_image, "first")},
                                             {"log.csv", log_file("a.htm,1,1\n") + "big.htm"}})},
       .platforms = runs_on::posix,
       .posix_only_because = "needs an address-space limit, which Wine does not honour"});

  // Memory runs out while the folder is listed, long before any page buffer: the same stop as for
  // a page too large, never an abort. 80,000 names of 250 bytes need some 40 MiB.
  cases.push_back(
      {.what = "memory runs out while the folder is listed",
       .setup = {.before = {}, .run = {.address_space_limit = std::uint64_t{24} << 20}},
       .expect = {.out = k_started, .err = "malloc error (3).\r\n", .status = 253, .after = {}},
       .platforms = runs_on::posix,
       .posix_only_because = "needs an address-space limit, which Wine does not honour",
       .not_sanitized_because = "AddressSanitizer's operator new reports a failure itself",
       .complete = [](e2e_case& c) {
         for (int i = 1; i <= 80000; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "p%05d", i);
           c.setup.before.push_back({name + std::string(241, '0') + ".htm", ""});
         }
         c.expect.after = c.setup.before;
       }});

  // A reader of standard output that has gone changes nothing: the run converts every page and
  // ends with its own status, 0 or 1.
  cases.push_back(
      {.what = "standard output to a reader that has gone",
       .setup = {.before = plus(k_one_page, {{"b.htm", k_page}}),
                 .run = {.output_reader_gone = true}},
       .expect = {.out = "",
                  .after = plus(k_one_page, {{"b.htm", k_page},
                                             {"a.txt", row("a.htm", k_image, "first")},
                                             {"b.txt", row("b.htm", k_image, "first")},
                                             {"log.csv", log_file("a.htm,1,1\nb.htm,1,1\n")}})}});
  cases.push_back({.what = "standard output to a reader that has gone and a stop",
                   .setup = {.before = plus(k_one_page, {{"x.htm", k_dir}}),
                             .run = {.output_reader_gone = true}},
                   .expect = {.out = "",
                              .status = 1,
                              .after = plus(k_one_page, {{"x.htm", k_dir},
                                                         {"a.txt", row("a.htm", k_image, "first")},
                                                         {"log.csv", log_file("a.htm,1,1\n")}})}});
  return cases;
}

// --- Pages read in pieces ----------------------------------------------------------------------
//
// A page is read in pieces of 64 KiB, then 256 KiB, then 1 MiB, ..., until its scan is final.
// These pages have their anchors past the first piece, and across the ends of pieces: a scan that
// stopped early, or a piece read over the one before, gives another row.

// k_page's anchors with `filler` bytes of markup before them, so that the byte at offset `at` of
// the page is the `from`th byte of the anchors.
std::string anchors_at(std::size_t at, std::size_t from) {
  const std::string head = "<html><body><!-- ";
  const std::string tail = " -->";
  const std::string anchors = k_page.substr(std::string("<html><body>").size());
  const std::size_t filler = at - from - head.size() - tail.size();
  return head + std::string(filler, 'x') + tail + anchors;
}

std::vector<e2e_case> piece_cases() {
  const std::size_t image_at = k_page.find(k_image) - std::string("<html><body>").size();
  const std::size_t quote_at = k_page.find("<blockquote>") - std::string("<html><body>").size();
  const std::size_t line_at = k_page.find("first") - std::string("<html><body>").size();
  const std::vector<entry> pages = {
      {"a_far.htm", anchors_at(200000, 0)},                // both anchors in the second piece
      {"b_image.htm", anchors_at(65536, image_at + 6)},    // the image name across 64 KiB
      {"c_quote.htm", anchors_at(65536, quote_at + 5)},    // the BLOCKQUOTE tag across 64 KiB
      {"d_line.htm", anchors_at(256 << 10, line_at + 2)},  // the first line across 256 KiB
      {"e_third.htm", anchors_at(700000, 0)},              // in the third piece
  };
  std::vector<entry> after = pages;
  std::string records;
  for (const entry& page : pages) {
    after.push_back({base_of(page.name) + ".txt", row(page.name, k_image, k_page_row_line)});
    records += page.name + ",1,1\n";
  }
  std::vector<e2e_case> cases;
  cases.push_back(
      {.what = "anchors past the first piece of a page read ahead",
       .setup = {.before = pages},
       .expect = {.out = full_run(5), .after = plus(after, {{"log.csv", log_file(records)}})}});
  // Larger than the read-ahead's window, big.htm is read at its turn, alone.
  cases.push_back({.what = "anchors past the first piece of a page read at its turn",
                   .setup = {.before = {},
                             .sparse_page_size = std::uint64_t{65} << 20,
                             .sparse_page_head = anchors_at(300000, 0)},
                   .expect = {.out = full_run(1),
                              .after = {{"big.txt", row("big.htm", k_image, k_page_row_line)},
                                        {"log.csv", log_file("big.htm,1,1\n")}}}});
  return cases;
}

// --- An address-space limit ---------------------------------------------------------------------
//
// Pages read ahead, a large page read alone, and more pages read ahead, under a 256 MiB limit that
// the run needs well under half of for the large page: the read-ahead's workers must take no
// address space of their own (an allocator arena each is 64 MiB), so that the run ends the same
// way every time, as it would without them. A page too large for the limit stops the run at that
// page, with every page before it converted and none after it.
std::vector<e2e_case> address_space_cases() {
  std::vector<entry> before;
  std::vector<entry> rows_before;
  std::vector<entry> rows_after;
  std::string records_before;
  std::string records_after;
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "a%02d.htm", i);
    before.push_back({name, k_page});
    rows_before.push_back({base_of(name) + ".txt", row(name, k_image, k_page_row_line)});
    records_before += std::string(name) + ",1,1\n";
    std::snprintf(name, sizeof name, "z%02d.htm", i);
    before.push_back({name, k_page});
    rows_after.push_back({base_of(name) + ".txt", row(name, k_image, k_page_row_line)});
    records_after += std::string(name) + ",1,1\n";
  }
  const char* const posix_only = "needs an address-space limit, which Wine does not honour";
  const char* const unsanitized = "a sanitizer's allocator has limits of its own";
  std::vector<e2e_case> cases;
  cases.push_back({.what = "pages read ahead around a large page under an address-space limit",
                   .setup = {.before = before,
                             .sparse_page_size = std::uint64_t{150} << 20,
                             .sparse_page_head = k_slow_page_head,
                             .run = {.address_space_limit = std::uint64_t{256} << 20}},
                   .expect = {.out = full_run(81),
                              .after = plus(plus(plus(before, rows_before), rows_after),
                                            {{"big.txt", row("big.htm", "", "")},
                                             {"log.csv", log_file(records_before + "big.htm,0,0\n" +
                                                                  records_after)}})},
                   .platforms = runs_on::posix,
                   .posix_only_because = posix_only,
                   .not_sanitized_because = unsanitized});
  cases.push_back({.what = "a page too large for an address-space limit among pages read ahead",
                   .setup = {.before = before,
                             .sparse_page_size = std::uint64_t{300} << 20,
                             .sparse_page_head = k_slow_page_head,
                             .run = {.address_space_limit = std::uint64_t{256} << 20}},
                   .expect = {.out = k_started,
                              .err = "malloc error (3).\r\n",
                              .status = 253,
                              .after = plus(plus(before, rows_before),
                                            {{"log.csv", log_file(records_before) + "big.htm"}})},
                   .platforms = runs_on::posix,
                   .posix_only_because = posix_only,
                   .not_sanitized_because = unsanitized});
  return cases;
}

MORIVANE_E2E_CASES(disk_full, disk_full_cases());
MORIVANE_E2E_CASES(pieces, piece_cases());
MORIVANE_E2E_CASES(address_space, address_space_cases());
MORIVANE_E2E_CASES(others, other_cases());

// --- Interruption ------------------------------------------------------------------------------
//
// A run over many pages ended by a signal in its middle, with no chance to write out anything
// pending: the log's complete records and their row files agree, at most the last record is
// unfinished (a whole name without flags), and nothing that was there before has changed.

constexpr int k_many_pages = 5000;
constexpr std::size_t k_records_before_signal = 500;

std::string numbered_page(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "p%05d.htm", number);
  return name;
}

class interruption : public testing::TestWithParam<int> {};

TEST_P(interruption, in_the_middle_of_a_run) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  const int signal_number = GetParam();
  // Wine turns SIGINT to the .exe's own process into the console's Ctrl+C, which the program ends
  // with Windows' status 0xC000013A (the low byte, 58, here); the other signals are not console
  // events there.
  if (g_windows && signal_number != SIGINT) GTEST_SKIP() << "no console event under Wine";

  scratch folder;
  for (int i = 1; i <= k_many_pages; ++i) write_file(folder.work / numbered_page(i), k_page);
  bool signalled = false;
  run_options run;
  run.while_running = [&](pid_t pid, const fs::path& work) {
    if (signalled || !fs::exists(work / "log.csv")) return;
    const std::string log = read_file(work / "log.csv");
    std::size_t line_ends = 0;
    for (std::size_t at = log.find("\r\n"); at != std::string::npos;
         at = log.find("\r\n", at + 2)) {
      ++line_ends;
    }
    if (line_ends > k_records_before_signal) {
      kill(pid, signal_number);
      signalled = true;
    }
  };

  const run_result result = run_program(run, "y\n\n", folder.work);
  ASSERT_TRUE(signalled) << "the run ended before the signal";
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, g_windows ? 0 : signal_number);
  if (g_windows) {
    EXPECT_EQ(result.status, 0xC000013A & 0xff);
  }
  EXPECT_EQ(result.err, "");

  std::map<std::string, entry_content> found = folder_contents(folder.work);
  const std::string log = found["log.csv"].bytes;
  found.erase("log.csv");
  ASSERT_TRUE(log.starts_with(k_log_header)) << visible(log.substr(0, 100));

  // Walk the records: each complete one names the next page and its row file is whole.
  std::size_t at = k_log_header.size();
  int page = 1;
  for (std::size_t end = log.find("\r\n", at); end != std::string::npos;
       end = log.find("\r\n", at)) {
    const std::string name = numbered_page(page);
    ASSERT_EQ(log.substr(at, end - at), name + ",1,1") << "record " << page;
    const std::string row_name = name.substr(0, 6) + ".txt";
    EXPECT_EQ(describe(found[row_name]), visible(row(name, k_image, "first"))) << row_name;
    found.erase(row_name);
    at = end + 2;
    ++page;
  }
  EXPECT_GE(page - 1, static_cast<int>(k_records_before_signal));
  EXPECT_LT(page - 1, k_many_pages) << "the signal came after the last page";

  // What follows the last line end is nothing or the next page's whole name; that page's row
  // file is not there, or whole: never empty, never begun only.
  const std::string rest = log.substr(at);
  if (!rest.empty()) {
    const std::string name = numbered_page(page);
    EXPECT_EQ(rest, name);
    const std::string row_name = name.substr(0, 6) + ".txt";
    if (found.contains(row_name)) {
      // The page's flags are pending from its row file on, and an interrupt that can be caught
      // writes them: a name without flags beside its whole row file is a lost record. Only
      // SIGKILL, which nothing can catch, leaves them out.
      EXPECT_EQ(signal_number, SIGKILL)
          << row_name << " is there, but its record lost its flags: " << visible(rest);
      EXPECT_EQ(describe(found[row_name]), visible(row(name, k_image, "first"))) << row_name;
      found.erase(row_name);
    }
  }

  // Left: the pages, untouched, and nothing else.
  for (int i = 1; i <= k_many_pages; ++i) {
    const auto it = found.find(numbered_page(i));
    ASSERT_NE(it, found.end()) << numbered_page(i);
    EXPECT_EQ(describe(it->second), visible(k_page)) << numbered_page(i);
    found.erase(it);
  }
  for (const auto& [name, content] : found) ADD_FAILURE() << "unexpected: " << visible(name);
}

INSTANTIATE_TEST_SUITE_P(signals, interruption, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

}  // namespace
