// The folders a run works with. A folder is listed once, and every question about it is then one
// hash look-up, so a run stays linear in its pages; asking the system for each name instead would
// read the whole folder each time under Wine, and cost a call per name on Windows.
#include "common/listing.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <list>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/platform.h"
#include "text/name_order.h"
#include "text/page_names.h"

namespace {

// Names kept end to end in one block, each followed by a zero, and found through a hash set of
// their offsets. A name then costs its own bytes and one small set node instead of a string object
// and a heap block of its own, which is what a listing's memory comes down to at tens of thousands
// of pages (and as many row files).
struct name_set {
  struct view_of {
    const std::string* bytes;
    std::string_view operator()(std::string_view name) const { return name; }
    std::string_view operator()(std::size_t offset) const { return bytes->c_str() + offset; }
  };
  struct hash {
    using is_transparent = void;
    view_of view;
    template <typename name_or_offset>
    std::size_t operator()(const name_or_offset& name) const {
      return std::hash<std::string_view>{}(view(name));
    }
  };
  struct equal {
    using is_transparent = void;
    view_of view;
    template <typename a_type, typename b_type>
    bool operator()(const a_type& a, const b_type& b) const {
      return view(a) == view(b);
    }
  };

  std::string bytes;
  std::unordered_set<std::size_t, hash, equal> offsets{0, hash{{&bytes}}, equal{{&bytes}}};

  name_set() = default;
  name_set(const name_set&) = delete;  // the set's functions point at `bytes`
  name_set& operator=(const name_set&) = delete;
};

bool contains(const name_set& set, std::string_view name) { return set.offsets.contains(name); }

void remove(name_set& set, std::string_view name) {
  // The name's bytes stay in the block, unreachable: a run removes a name or two at most.
  const auto found = set.offsets.find(name);
  if (found != set.offsets.end()) set.offsets.erase(found);
}

void add(name_set& set, std::string_view name) {
  if (contains(set, name)) return;
  const std::size_t offset = set.bytes.size();
  set.bytes += name;
  set.bytes += '\0';
  set.offsets.insert(offset);
}

// The folder the run works in knows its names folded; a subfolder, as they are.
constexpr std::string_view k_here = ".";

struct listed_folder {
  std::string folder;  // k_here, or a subfolder such as "cat"
  bool listed = false;
  std::vector<std::string> names;  // k_here's names as listed, until find_pages takes them
  name_set known;                  // folded for k_here, exact for a subfolder
};

// Few folders, each met often: a list keeps each one's set in its place.
std::list<listed_folder> g_folders;

listed_folder& folder_named(std::string_view folder) {
  for (listed_folder& known : g_folders) {
    if (known.folder == folder) return known;
  }
  listed_folder& added = g_folders.emplace_back();
  added.folder = folder;
  if (folder == k_here) {
    std::vector<std::string> short_names;
    added.listed = list_folder(added.folder, &added.names, &short_names);
    // What a partial listing gave counts too.
    for (const std::string& name : added.names) add(added.known, folded_name(name));
    // A short name is taken as well: the system finds an entry by it too.
    for (const std::string& name : short_names) add(added.known, folded_name(name));
  } else {
    std::vector<std::string> names;
    added.listed = list_folder(added.folder, &names);
    for (const std::string& name : names) add(added.known, name);
  }
  return added;
}

// A name's folder and its own name: "cat/1c.jpg" is "1c.jpg" in "cat", "log.csv" is in k_here.
std::pair<std::string_view, std::string_view> split_folder(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {k_here, name};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

}  // namespace

bool find_pages(std::vector<std::string>* pages) {
  listed_folder& here = folder_named(k_here);
  if (!here.listed) return false;
  // The listing's names are needed only here: they are handed over, not copied.
  *pages = std::move(here.names);
  here.names.clear();
  std::erase_if(*pages, [](const std::string& name) { return !is_page_file_name(name); });
  if (!lists_in_home_order()) std::sort(pages->begin(), pages->end(), ntfs_before);
  return true;
}

bool name_is_taken(const std::string& name) {
  return contains(folder_named(k_here).known, folded_name(name));
}

bool subfolder_was_listed(const std::string& folder) { return folder_named(folder).listed; }

bool subfolder_holds(const std::string& name) {
  const auto [folder, own] = split_folder(name);
  return contains(folder_named(folder).known, own);
}

void forget_name(const std::string& name) {
  const auto [folder, own] = split_folder(name);
  listed_folder& known = folder_named(folder);
  if (folder == k_here) {
    remove(known.known, folded_name(own));
  } else {
    remove(known.known, own);
  }
}

void note_name(const std::string& name) {
  const auto [folder, own] = split_folder(name);
  listed_folder& known = folder_named(folder);
  if (folder == k_here) {
    add(known.known, folded_name(own));
  } else {
    add(known.known, own);
  }
}
