// Output naming.
#include "conversion/naming.h"

#include "conversion/fatal.h"
#include "conversion/text_output.h"
#include "platform/platform.h"

// Splits at the last dot: "a.b.htm" gives "a.b" and "htm". has_dot tells "notes." from "notes",
// whose extensions are both empty.
name_parts split_file_name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, "", false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

std::string numbered_name(const name_parts& parts, int counter) {
  // A name without a dot gets no trailing dot: "notes" becomes "notes_0001".
  return parts.base + format_text("_%04d", counter) + (parts.has_dot ? "." + parts.extension : "");
}

// A free name stays as it is. The counter is the caller's, so a later call goes on from the next
// number.
void make_unique_name(std::string& name, const name_parts& parts, int& counter) {
  while (name_exists(name)) name = numbered_name(parts, counter++);
}

std::FILE* create_unique_file(std::string& name, const char* failure_message) {
  const name_parts parts = split_file_name(name);
  int counter = 1;
  for (;;) {
    make_unique_name(name, parts, counter);
    std::FILE* file = nullptr;
    switch (create_new_file(name, &file)) {
      case create_outcome::created:
        return file;
      case create_outcome::failed:
        fatal_stop(failure_message);
      // The name was free when checked but taken by the time of creation: the next number is
      // tried, and `name` ends as the one created.
      case create_outcome::name_taken:
        name = numbered_name(parts, counter++);
        break;
    }
  }
}
