// Page names.
#include "text/page_names.h"

#include <algorithm>

bool ends_with_folded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char s, char c) {
                      return s == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
                    });
}

bool is_page_file_name(std::string_view name) {
  return ends_with_folded(name, ".htm") || ends_with_folded(name, ".html") ||
         is_archive_file_name(name);
}

bool is_archive_file_name(std::string_view name) {
  return ends_with_folded(name, ".mht") || ends_with_folded(name, ".mhtml");
}
