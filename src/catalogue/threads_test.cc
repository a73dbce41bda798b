// One entry per thread: which saves are one thread, which of them an entry shows, the order of its
// list and of the entries.
#include "catalogue/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Taken by value and moved in: GCC 12 at -O3 sees a false overlap in a string assigned from a
// const char* here.
entry_details details(std::string board, std::string thread, long replies,
                      std::optional<std::int64_t> saved) {
  entry_details facts;
  facts.board = std::move(board);
  facts.thread = std::move(thread);
  facts.replies = replies;
  facts.saved = saved;
  return facts;
}

TEST(thread_identity, is_the_board_and_the_number_or_nothing) {
  EXPECT_EQ(thread_identity(details("may.2chan.net/b", "12345", 0, 1)),
            thread_identity(details("may.2chan.net/b", "12345", 9, 2)));
  EXPECT_NE(thread_identity(details("may.2chan.net/b", "12345", 0, 1)),
            thread_identity(details("img.2chan.net/b", "12345", 0, 1)));
  EXPECT_NE(thread_identity(details("may.2chan.net/b", "12345", 0, 1)),
            thread_identity(details("may.2chan.net/b", "1234", 0, 1)));
  // "a/b1" + "2" is no "a/b" + "12".
  EXPECT_NE(thread_identity(details("a/b1", "2", 0, 1)),
            thread_identity(details("a/b", "12", 0, 1)));
  EXPECT_EQ(thread_identity(details("", "12345", 0, 1)), "");
  EXPECT_EQ(thread_identity(details("may.2chan.net/b", "", 0, 1)), "");
  entry_details gone = details("may.2chan.net/b", "12345", 0, 1);
  gone.state = thread_state::gone;
  EXPECT_EQ(thread_identity(gone), "");
}

TEST(later_save, goes_by_posts_then_by_the_time_saved) {
  struct {
    entry_details a;
    entry_details b;
    bool later;
  } const cases[] = {
      {details("x", "1", 5, 1), details("x", "1", 4, 9), true},  // more posts, saved earlier
      {details("x", "1", 4, 9), details("x", "1", 5, 1), false},
      {details("x", "1", 4, 2), details("x", "1", 4, 1), true},             // as many, saved later
      {details("x", "1", 4, 1), details("x", "1", 4, 1), false},            // the same: neither
      {details("x", "1", 0, 1), details("x", "1", -1, 9), true},            // a count before none
      {details("x", "1", 4, 1), details("x", "1", 4, std::nullopt), true},  // a time before none
      {details("x", "1", 4, std::nullopt), details("x", "1", 4, 1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(later_save(c.a, c.b), c.later)
        << c.a.replies << " " << c.a.saved.value_or(-1) << " / " << c.b.replies << " "
        << c.b.saved.value_or(-1);
  }
}

catalogue_row save(const char* page, entry_details facts) {
  return {.page = page,
          .row_file = "",
          .bytes = "",
          .image_name = "",
          .number = -1,
          .details = std::move(facts)};
}

TEST(group_saves, one_entry_per_thread_the_latest_shown_saves_without_a_thread_alone) {
  // In catalogue order. Thread 1 saved three times: the second save has the most posts; thread 2
  // twice with equal saves, kept in catalogue order; two saves without a number and one without a
  // board, each alone, though two share a page name's start.
  const std::vector<catalogue_row> rows = {
      save("t1.htm", details("may/b", "1", 3, 100)),        // 0
      save("u.htm", details("may/b", "", 7, 100)),          // 1
      save("t2.htm", details("img/b", "2", 5, 100)),        // 2
      save("t1 (1).htm", details("may/b", "1", 9, 50)),     // 3
      save("u (1).htm", details("may/b", "", 7, 100)),      // 4
      save("t2 (1).htm", details("img/b", "2", 5, 100)),    // 5
      save("t1/index.htm", details("may/b", "1", 3, 200)),  // 6
      save("v.htm", details("", "1", 3, 200)),              // 7
  };
  std::vector<std::vector<std::size_t>> saves;
  for (const thread_entry& entry : group_saves(rows)) saves.push_back(entry.saves);
  // Each entry where the save it shows is: thread 1 at its save 3, thread 2 at its save 2.
  const std::vector<std::vector<std::size_t>> expected = {{1}, {2, 5}, {3, 6, 0}, {4}, {7}};
  EXPECT_EQ(saves, expected);
}

TEST(group_saves, many_saves_of_few_threads_and_many_threads) {
  // 20,000 saves: 10,000 of 100 threads, 100 each, and 10,000 threads saved once; every save
  // listed once, each thread's saves the latest first.
  std::vector<catalogue_row> rows;
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    const bool shared = i % 2 == 0;
    const std::string thread = std::to_string(shared ? (i / 2) % 100 : 1000 + i);
    rows.push_back(save("p.htm", details("b/b", thread, i % 7, i)));
  }
  const std::vector<thread_entry> entries = group_saves(rows);
  EXPECT_EQ(entries.size(), std::size_t{100 + 10000});
  std::vector<int> seen(rows.size(), 0);
  for (const thread_entry& entry : entries) {
    for (std::size_t k = 0; k < entry.saves.size(); ++k) {
      ++seen[entry.saves[k]];
      EXPECT_EQ(thread_identity(rows[entry.saves[k]].details),
                thread_identity(rows[entry.saves[0]].details));
      if (k > 0) {
        EXPECT_FALSE(later_save(rows[entry.saves[k]].details, rows[entry.saves[k - 1]].details));
      }
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(rows.size()));
}

}  // namespace
