// The catalogue page.
#include "catalogue/catalogue_page.h"

#include <algorithm>
#include <string_view>

#include "catalogue/entry.h"
#include "catalogue/text_chunks.h"
#include "common/listing.h"
#include "common/naming.h"
#include "common/text_output.h"
#include "platform/platform.h"
#include "reading/whole_file.h"
#include "text/ascii.h"

namespace {

// Bigger than any head or tail a person writes; a file past it is neither.
constexpr std::uint64_t k_longest_head_or_tail = std::uint64_t{16} * 1024 * 1024;

// The name the folder holds `name` under: `name` itself when it is there, otherwise the first in
// byte order of the entries that are `name` in another letter case ("HEAD.htm" for "head.htm");
// empty when there is none (or the folder cannot be listed so). ASCII letters fold, which is all a
// head's or a tail's name has. Needed only where opening a name does not fold its case: POSIX.
std::string held_name(const std::string& name) {
  std::vector<std::string> names;
  if (!list_folder(".", &names)) return {};
  std::string found;
  for (const std::string& held : names) {
    if (held == name) return held;
    if (equal_folded(held, name) && (found.empty() || held < found)) {
      found = held;
    }
  }
  return found;
}

// The temporary file's first name; taken, store_unique_file numbers it (catalogue_0001.tmp).
constexpr char k_temporary_name[] = "catalogue.tmp";

// How much of a temporary file's start tells whether it is a catalogue page: the head's first
// bytes, its policy's hashes among them.
constexpr std::uint64_t k_page_start = 256;

// True when the file `name` is a catalogue page as this run writes it, in whole or in part: empty,
// or beginning as `page` begins, over k_page_start bytes or all of itself when shorter, the nonce
// of each write aside (the bytes read take in room for one).
bool is_catalogue_leftover(const std::string& name, std::string_view page) {
  std::uint64_t size = 0;
  const int file = open_for_reading(name, &size);
  if (file < 0) return false;
  constexpr std::uint64_t k_nonce_room = k_nonce_length + 9;
  std::string start(static_cast<std::size_t>(std::min(size, k_page_start + k_nonce_room)), '\0');
  std::uint64_t got = 0;
  const bool read = read_file(file, start.data(), start.size(), &got);
  close_file(file);
  if (!read || got != start.size()) return false;
  if (size == 0) return true;
  const std::string mine = without_nonce(page.substr(0, k_page_start + k_nonce_room));
  const std::string theirs = without_nonce(start);
  const std::size_t compared = std::min({theirs.size(), mine.size(), std::size_t{k_page_start}});
  return theirs.size() >= compared && mine.compare(0, compared, theirs, 0, compared) == 0;
}

// A run killed outright (SIGKILL; on Windows the Task Manager's End task) between making its
// temporary file and putting it in catalogue.htm's place leaves that file. Each run first removes
// those it finds, the files of the temporary names that hold a catalogue page as this run writes
// it (`page`), whole or in part, so that none stays and none pushes the next run's name along.
// Anything else of such a name, someone's own file or a folder, is left as it is.
void remove_leftover_temporaries(std::string_view page) {
  const name_parts parts = split_file_name(k_temporary_name);
  std::string name = k_temporary_name;
  for (int counter = 1; name_is_taken(name); name = numbered_name(parts, counter++)) {
    if (is_catalogue_leftover(name, page) && remove_file(name)) forget_name(name);
  }
}

}  // namespace

bool head_or_tail(const std::string& file_name, const char* built_in, std::string* text,
                  failure* failed) {
  // Opened first, by its own name: on Windows that finds it in any letter case, as the system
  // folds names. Where it does not (POSIX), the name the folder holds it under is tried next, so
  // that both builds read a HEAD.htm; and both name it as `file_name` when it cannot be read.
  read_outcome outcome = read_whole_file(file_name, k_longest_head_or_tail, text, failed);
  if (outcome == read_outcome::cannot_open) {
    if (!name_is_taken(file_name)) {
      *text = to_crlf(built_in);
      return true;
    }
    const std::string held = held_name(file_name);
    if (!held.empty() && held != file_name) {
      outcome = read_whole_file(held, k_longest_head_or_tail, text, failed);
    }
  }
  return outcome == read_outcome::read;
}

std::vector<std::size_t> page_order(const std::vector<catalogue_row>& rows,
                                    const std::vector<thread_entry>& threads) {
  // The saved not-found pages, which are no threads, apart after every thread, in their order;
  // each is an entry of its own (group_saves).
  std::vector<std::size_t> order;
  order.reserve(threads.size());
  for (const bool gone : {false, true}) {
    for (std::size_t i = 0; i < threads.size(); ++i) {
      const catalogue_row& shown = rows[threads[i].saves.front()];
      if ((shown.details.state == thread_state::gone) == gone) order.push_back(i);
    }
  }
  return order;
}

std::string catalogue_bytes(const std::string& head, const std::vector<catalogue_row>& rows,
                            const std::vector<thread_entry>& threads, const std::string& tail) {
  std::string bytes = head;
  std::vector<const catalogue_row*> saves;
  for (const std::size_t entry : page_order(rows, threads)) {
    const thread_entry& thread = threads[entry];
    saves.clear();
    for (const std::size_t save : thread.saves) saves.push_back(&rows[save]);
    bytes += entry_bytes(rows[thread.saves.front()], saves);
  }
  bytes += tail;
  return bytes;
}

bool write_catalogue(const std::string& bytes, failure* failed) {
  remove_leftover_temporaries(bytes);
  // A name of its own that no entry has: the new page is never written over anything, and exists
  // only whole (create_atomically) before it replaces the old one in one step.
  // An interrupt waits until the temporary file has replaced the page or is gone again.
  std::string temporary = k_temporary_name;
  hold_interrupts();
  if (!store_unique_file(temporary, bytes, failed)) return false;
  int error_number = 0;
  const bool replaced = replace_file(temporary, k_catalogue_name, &error_number);
  if (!replaced) {
    *failed = {"replace_file", error_number, k_catalogue_name};
    remove_file(temporary);
  }
  release_interrupts();
  return replaced;
}
