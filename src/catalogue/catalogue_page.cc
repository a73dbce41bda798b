// The catalogue page.
#include "catalogue/catalogue_page.h"

#include "catalogue/entry.h"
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

std::string catalogue_bytes(const std::string& head, const std::vector<catalogue_row>& rows,
                            const std::string& tail) {
  std::string bytes = head;
  for (const catalogue_row& row : rows) bytes += entry_bytes(row);
  bytes += tail;
  return bytes;
}

bool write_catalogue(const std::string& bytes, failure* failed) {
  // A name of its own that no entry has: the new page is never written over anything, and exists
  // only whole (create_atomically) before it replaces the old one in one step.
  // An interrupt waits until the temporary file has replaced the page or is gone again.
  std::string temporary = "catalogue.tmp";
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
