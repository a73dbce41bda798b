// The list of the pages without a thumbnail.
//
// Which file of that name is the program's own: the name alone does not say, since a person may
// keep a file of their own under it (or an older build's list, kept and edited), and a run never
// writes over a file that is not its own. A file is taken for the program's when it holds exactly
// what a run writes there: nothing but page names (a page's path below htm/), one to a line, each
// line ended by CR LF. A
// folder, an empty file, a file with a note in it, or one with a line that is no page's name is
// someone else's; the list then goes to the first numbered name that is free or holds a list.
#include "catalogue/missing_list.h"

#include <cstdint>

#include "common/listing.h"
#include "common/name_encodings.h"
#include "common/naming.h"
#include "platform/platform.h"
#include "reading/whole_file.h"
#include "text/page_names.h"

namespace {

// Bigger than a list of every page a folder holds; a file past it is no list.
constexpr std::uint64_t k_longest_list = std::uint64_t{64} * 1024 * 1024;

// The new list is written under this name (numbered when taken) before it replaces the old one.
constexpr char k_temporary_name[] = "missing-thumbnails.tmp";

// A line's bytes that no page's path as the log gives it holds: a line end and NUL. (A backslash
// may be one of a Shift-JIS character's bytes.)
bool has_no_line_end(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// True for a page's path below htm/ as the log gives it: names that are neither empty nor "." nor
// "..", "/" between them, the last a page's.
bool is_page_path(std::string_view line) {
  for (;;) {
    const std::size_t slash = line.find('/');
    const std::string_view name = line.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == std::string_view::npos) return is_page_file_name(name);
    line.remove_prefix(slash + 1);
  }
}

// True when the file `name` holds a list as is_missing_list takes it; with `cut`, also when it is
// empty, as a create that was stopped before its first write leaves it.
bool holds_list(const std::string& name, bool cut) {
  std::string bytes;
  if (read_whole_file(name, k_longest_list, &bytes) != read_outcome::read) return false;
  return is_missing_list(bytes, cut) || (cut && bytes.empty());
}

// The list's place: the first name of its sequence that is free (`holds` false) or holds a list.
std::string list_place(bool* holds) {
  const name_parts parts = split_file_name(k_missing_list_name);
  std::string name = k_missing_list_name;
  for (int counter = 1;; name = numbered_name(parts, counter++)) {
    if (!name_is_taken(name)) {
      *holds = false;
      return name;
    }
    if (holds_list(name, false)) {
      *holds = true;
      return name;
    }
  }
}

// A run killed outright between writing its temporary list and putting it in place leaves it: each
// run removes those of the temporary names that hold a list, whole or cut short, so that none
// stays. Anything else of such a name is left as it is.
void remove_leftover_temporaries() {
  const name_parts parts = split_file_name(k_temporary_name);
  std::string name = k_temporary_name;
  for (int counter = 1; name_is_taken(name); name = numbered_name(parts, counter++)) {
    if (holds_list(name, true) && remove_file(name)) forget_name(name);
  }
}

}  // namespace

std::string missing_list_bytes(const std::vector<std::string>& pages) {
  std::string list;
  for (const std::string& page : pages) list += path_name_encodings(page).log + "\r\n";
  return list;
}

bool is_missing_list(std::string_view bytes, bool cut) {
  if (bytes.empty()) return false;
  bool first = true;
  for (; !bytes.empty(); first = false) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      // Cut between its CR and its LF, or anywhere before; after a whole line, so that a text of
      // one line of someone's is not taken for a list cut short.
      if (bytes.ends_with('\r')) bytes.remove_suffix(1);
      return cut && !first && has_no_line_end(bytes);
    }
    const std::string_view line = bytes.substr(0, end);
    if (!has_no_line_end(line) || !is_page_path(line)) return false;
    bytes.remove_prefix(end + 2);
  }
  return true;
}

bool replace_missing_list(std::string_view bytes, std::string* name, failure* failed) {
  remove_leftover_temporaries();
  bool holds = false;
  for (;;) {
    *name = list_place(&holds);
    if (holds) break;
    // A free name: the list is a new file there, which only ever holds it whole.
    int error_number = 0;
    const create_outcome outcome = create_atomically(*name, bytes, &error_number);
    if (outcome != create_outcome::failed) note_name(*name);
    if (outcome == create_outcome::created) return true;
    if (outcome == create_outcome::failed) {
      *failed = {"create_atomically", error_number, *name};
      return false;
    }
    // Taken since the folder was listed: what it holds decides, as for any taken name.
  }
  // As catalogue.htm is replaced (write_catalogue): a whole new file under a name no entry has, put
  // in the old one's place in one step, the two one deferred-interrupt section. A new file that
  // cannot be written comes back with the section held, for the caller's stop.
  std::string temporary = k_temporary_name;
  hold_interrupts();
  if (!store_unique_file(temporary, bytes, failed)) {
    failed->path = *name;
    return false;
  }
  int error_number = 0;
  const bool replaced = replace_file(temporary, *name, &error_number);
  if (!replaced) {
    *failed = {"replace_file", error_number, *name};
    remove_file(temporary);
  }
  forget_name(temporary);
  release_interrupts();
  return replaced;
}

void remove_missing_list() {
  remove_leftover_temporaries();
  bool holds = false;
  const std::string name = list_place(&holds);
  if (holds && remove_file(name)) forget_name(name);
}
