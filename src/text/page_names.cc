// Page names.
#include "text/page_names.h"

#include "text/ascii.h"

// Tells pages and archives by a name's ending alone; the length test comes first, so that the
// subtraction finding the suffix's start cannot wrap below zero.
bool ends_with_folded(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && folded_at(name, name.size() - suffix.size(), suffix);
}

bool is_page_file_name(std::string_view name) {
  return ends_with_folded(name, ".htm") || ends_with_folded(name, ".html") ||
         is_archive_file_name(name);
}

bool is_archive_file_name(std::string_view name) {
  return ends_with_folded(name, ".mht") || ends_with_folded(name, ".mhtml");
}
