// The catalogue's threads.
#include "catalogue/threads.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

std::string thread_identity(const entry_details& details) {
  // A saved not-found page is no save of a thread: an entry of its own, shown apart.
  if (details.state == thread_state::gone) return {};
  if (details.board.empty() || details.thread.empty()) return {};
  // A board is printable ASCII and a number digits: a line end is in neither.
  return details.board + '\n' + details.thread;
}

bool later_save(const entry_details& a, const entry_details& b) {
  if (a.replies != b.replies) return a.replies > b.replies;
  if (a.saved.has_value() != b.saved.has_value()) return a.saved.has_value();
  return a.saved.has_value() && *a.saved > *b.saved;
}

std::vector<thread_entry> group_saves(const std::vector<catalogue_row>& rows) {
  std::vector<thread_entry> entries;
  std::unordered_map<std::string, std::size_t> entry_of_thread;
  entry_of_thread.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string identity = thread_identity(rows[i].details);
    if (identity.empty()) {
      entries.push_back({{i}});
      continue;
    }
    const auto [known, added] = entry_of_thread.emplace(std::move(identity), entries.size());
    if (added) {
      entries.push_back({{i}});
    } else {
      entries[known->second].saves.push_back(i);
    }
  }
  for (thread_entry& entry : entries) {
    if (entry.saves.size() < 2) continue;
    // Stable: saves equal by later_save keep their catalogue order.
    std::stable_sort(entry.saves.begin(), entry.saves.end(), [&](std::size_t a, std::size_t b) {
      return later_save(rows[a].details, rows[b].details);
    });
  }
  // Each entry where the save it shows is in the catalogue's order: one pass over the rows.
  constexpr auto k_none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> entry_shown_at(rows.size(), k_none);
  for (std::size_t e = 0; e < entries.size(); ++e) entry_shown_at[entries[e].saves.front()] = e;
  std::vector<thread_entry> ordered;
  ordered.reserve(entries.size());
  for (const std::size_t e : entry_shown_at) {
    if (e != k_none) ordered.push_back(std::move(entries[e]));
  }
  return ordered;
}
