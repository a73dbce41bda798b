// The catalogue page.
#include "catalogue/catalogue_page.h"

#include "catalogue/catalogue_texts.h"
#include "catalogue/whole_file.h"
#include "common/fatal.h"
#include "common/naming.h"
#include "common/text_output.h"
#include "platform/platform.h"

namespace {

// Bigger than any head or tail a person writes; a file past it is no page part.
constexpr std::uint64_t k_longest_part = std::uint64_t{16} * 1024 * 1024;

}  // namespace

std::string page_part(const std::string& file_name, const char* built_in) {
  if (!name_exists(file_name)) return to_crlf(built_in);
  std::string bytes;
  if (read_whole_file(file_name, k_longest_part, &bytes) != read_outcome::read) {
    fatal_stop(format_text(k_cannot_read_format, file_name.c_str()).c_str());
  }
  return bytes;
}

std::string catalogue_bytes(const std::string& head, const std::vector<catalogue_row>& rows,
                            const std::string& tail) {
  std::size_t size = head.size() + tail.size();
  for (const catalogue_row& row : rows) size += row.bytes.size();
  std::string bytes;
  bytes.reserve(size);
  bytes += head;
  for (const catalogue_row& row : rows) bytes += row.bytes;
  bytes += tail;
  return bytes;
}

void write_catalogue(const std::string& bytes) {
  // A name of its own that no entry has: the new page is never written over anything, and exists
  // only whole (create_whole_file) before it replaces the old one in one step.
  std::string temporary = "catalogue.tmp";
  store_unique_file(temporary, bytes, k_catalogue_failed);
  if (!replace_file(temporary, k_catalogue_name)) {
    remove_file(temporary);
    fatal_stop(k_catalogue_failed);
  }
}
