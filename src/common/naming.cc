// Output naming.
#include "common/naming.h"

#include "common/listing.h"
#include "common/text_output.h"
#include "platform/platform.h"
#include "text/name_shortening.h"

name_parts split_file_name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, "", false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

std::string numbered_name(const name_parts& parts, int counter) {
  // A name without a dot gets no trailing dot: "notes" becomes "notes_0001".
  const std::string tail =
      format_text("_%04d", counter) + (parts.has_dot ? "." + parts.extension : "");
  // The first name may be as long as the system allows, and the number would make it longer: the
  // base loses characters from its end until the numbered name fits. Only the entry's own name
  // has that limit, not the folders before it.
  const std::size_t own = parts.base.rfind('/') + 1;  // 0 without a folder
  const std::string_view base = std::string_view(parts.base).substr(own);
  return parts.base.substr(0, own) + std::string(fitting_base(base, tail, name_fits)) + tail;
}

void make_unique_name(std::string& name, const name_parts& parts, int& counter) {
  while (name_is_taken(name)) name = numbered_name(parts, counter++);
}

namespace {

// The first free name of `name`'s sequence for which `create` succeeds; a name taken between the
// existence test and `create` is skipped like any taken name. False when `create` fails, the
// failure `call`'s.
template <typename create_function>
bool create_under_free_name(std::string& name, const char* call, failure* failed,
                            create_function create) {
  const name_parts parts = split_file_name(name);
  int counter = 1;
  for (;;) {
    make_unique_name(name, parts, counter);
    int error_number = 0;
    const create_outcome outcome = create(name, &error_number);
    if (outcome != create_outcome::failed) note_name(name);
    switch (outcome) {
      case create_outcome::created:
        return true;
      case create_outcome::failed:
        *failed = {call, error_number, name};
        return false;
      case create_outcome::name_taken:
        name = numbered_name(parts, counter++);
        break;
    }
  }
}

}  // namespace

std::FILE* create_unique_file(std::string& name, failure* failed) {
  std::FILE* file = nullptr;
  create_under_free_name(name, "create_new_file", failed,
                         [&](const std::string& candidate, int* error_number) {
                           return create_new_file(candidate, &file, error_number);
                         });
  return file;
}

bool store_unique_file(std::string& name, std::string_view bytes, failure* failed) {
  return create_under_free_name(name, "create_atomically", failed,
                                [&](const std::string& candidate, int* error_number) {
                                  return create_atomically(candidate, bytes, error_number);
                                });
}
