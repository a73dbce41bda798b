// The read-ahead against pages made up in memory (a page_access of the test's own): pages of every
// size around the window's, pages that fail to open, to read or to get a buffer on a worker or at
// their turn, pages that shrink while read or change between two reads, and runs that end early.
// Each case runs the way morivane does, page after page, reading itself every page it is told to,
// and checks every page's turn and reading in order, and that a page read at its turn is read
// alone.
//
// A run that hangs is a failure, not a test that never ends: each case runs on a thread of its own,
// and a case not over within a generous bound is reported and left behind, its pages kept alive.
#include "conversion/read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "scanner/page_charset.h"

namespace {

constexpr std::uint64_t k_same_size = UINT64_MAX;

struct fake_page {
  std::string bytes;                   // what reads get
  std::uint64_t size = k_same_size;    // what open says; more than the bytes: it shrank
  std::string changed{};               // when not empty, what any later open finds instead
  bool open_fails_ahead = false;       // on a worker
  bool read_fails_ahead = false;       // on a worker
  bool allocation_fails = false;       // for a worker: the buffer of this page's size
  bool open_fails_at_turn = false;     // on the main thread
  bool read_fails_at_turn = false;     // on the main thread
  int read_waits_for_release_of = -1;  // a worker's read waits until that page's buffer is
                                       // released: it was read, and its bytes reserved before
};

std::uint64_t open_size(const fake_page& page) {
  return page.size == k_same_size ? page.bytes.size() : page.size;
}

// A page of this test: its image name and first line tell it from every other.
std::string thread_page(int number, std::size_t padding = 0) {
  const std::string image = "17180000" + std::to_string(10000 + number);
  return "<html><body>" + std::string(padding, ' ') + "<a href=\"src/" + image +
         ".jpg\">i</a><blockquote>line " + std::to_string(number) + "<br>more</blockquote>";
}

// How long a case may take before it counts as hung: far beyond any run of these few pages, even
// under ThreadSanitizer on a loaded machine.
constexpr auto k_hang = std::chrono::seconds(30);
// How long a read waits for the event it is ordered behind before it goes on anyway.
constexpr auto k_order_bound = std::chrono::seconds(10);

class fake_access final : public page_access {
 public:
  explicit fake_access(std::vector<fake_page> pages) : pages_(std::move(pages)) {
    for (std::size_t i = 0; i < pages_.size(); ++i) names.push_back(std::to_string(i));
  }

  std::vector<std::string> names;
  std::thread::id main_thread;

  int open(const std::string& name, std::uint64_t* size, int* /*error_number*/ = nullptr) override {
    const std::size_t index = std::stoul(name);
    const fake_page& page = pages_[index];
    const bool at_turn = std::this_thread::get_id() == main_thread;
    const std::lock_guard hold(lock_);
    if (at_turn) {
      // A page read at its turn is read alone: no worker holds a page open or a buffer.
      for (const handle& h : handles_) {
        EXPECT_TRUE(h.closed) << "page " << h.page << " open on a worker while " << index
                              << " is read at its turn";
      }
      EXPECT_TRUE(buffers_.empty())
          << "a worker holds a buffer while " << index << " is read at its turn";
    }
    if (at_turn ? page.open_fails_at_turn : page.open_fails_ahead) return -1;
    const bool again = opened_[index]++ != 0;
    handles_.push_back({index, again && !page.changed.empty() ? page.changed : page.bytes, 0});
    *size = page.changed.empty() || !again ? open_size(page) : page.changed.size();
    return static_cast<int>(handles_.size() - 1);
  }

  bool read(int page, char* buffer, std::uint64_t size, std::uint64_t* got,
            int* /*error_number*/ = nullptr) override {
    std::unique_lock hold(lock_);
    handle& h = handles_[static_cast<std::size_t>(page)];
    const fake_page& made = pages_[h.page];
    const bool at_turn = std::this_thread::get_id() == main_thread;
    if (!at_turn && made.read_waits_for_release_of >= 0) {
      const auto index = static_cast<std::size_t>(made.read_waits_for_release_of);
      released_.wait_for(hold, k_order_bound, [&] { return released_pages_.contains(index); });
    }
    if (at_turn ? made.read_fails_at_turn : made.read_fails_ahead) return false;
    const std::uint64_t left = h.bytes.size() - h.at;
    *got = std::min(size, left);
    std::memcpy(buffer, h.bytes.data() + h.at, static_cast<std::size_t>(*got));
    h.at += *got;
    return true;
  }

  bool seek(int page, std::uint64_t offset) override {
    const std::lock_guard hold(lock_);
    handle& h = handles_[static_cast<std::size_t>(page)];
    h.at = std::min<std::uint64_t>(offset, h.bytes.size());
    return true;
  }

  void close(int page) override {
    const std::lock_guard hold(lock_);
    handles_[static_cast<std::size_t>(page)].closed = true;
  }

  char* allocate(std::uint64_t count) override {
    const std::lock_guard hold(lock_);
    for (const fake_page& page : pages_) {
      if (page.allocation_fails && open_size(page) + 1 == count) return nullptr;
    }
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(count)));
    buffers_[buffer] = count;
    return buffer;
  }

  void release(char* buffer) override {
    {
      const std::lock_guard hold(lock_);
      const std::uint64_t count = buffers_.at(buffer);
      buffers_.erase(buffer);
      for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (open_size(pages_[i]) + 1 == count) released_pages_.insert(i);
      }
    }
    std::free(buffer);
    released_.notify_all();
  }

  // Handles still open and buffers not released, once the read-ahead is gone.
  int left_open() {
    const std::lock_guard hold(lock_);
    int open = 0;
    for (const handle& h : handles_) open += h.closed ? 0 : 1;
    return open;
  }
  std::size_t left_allocated() {
    const std::lock_guard hold(lock_);
    return buffers_.size();
  }

 private:
  struct handle {
    std::size_t page;
    std::string bytes;
    std::uint64_t at;
    bool closed = false;
  };
  const std::vector<fake_page> pages_;
  std::mutex lock_;
  std::condition_variable released_;
  std::vector<handle> handles_;
  std::map<std::size_t, int> opened_;
  std::map<char*, std::uint64_t> buffers_;
  std::set<std::size_t> released_pages_;
};

// One turn as the run met it: 'A' read ahead, 'Y' read at its turn, 'X' read at its turn and failed
// (the run stops there); and the reading.
struct run_seen {
  std::string turns;
  std::vector<page_reading> readings;
  int left_open = 0;
  std::size_t left_allocated = 0;
};

// What morivane does with each page, on this thread: take it, read it itself when told to (a
// failure there is the run's stop), spend `turn_time` on it, as writing its row does, and be done
// with it; `end_after` ends the run early after that page, as a failed row file would.
run_seen run_pages(fake_access& access, const read_ahead_limits& limits, int end_after,
                   std::chrono::microseconds turn_time = {}) {
  run_seen seen;
  access.main_thread = std::this_thread::get_id();
  {
    read_ahead ahead(access.names, access, limits);
    for (std::size_t i = 0; i < access.names.size(); ++i) {
      const taken_page turn = ahead.take(i);
      if (turn.kind == page_source::prefetched) {
        EXPECT_NE(turn.reading, nullptr);
        seen.turns += 'A';
        seen.readings.push_back(*turn.reading);
      } else {
        EXPECT_EQ(turn.reading, nullptr);
        std::uint64_t size = 0;
        const int page = access.open(access.names[i], &size);
        page_reading own{};
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        const bool read = page >= 0 && read_page(access, page, buffer.data(), size, own);
        if (page >= 0) access.close(page);
        seen.turns += read ? 'Y' : 'X';
        seen.readings.push_back(own);
        if (!read) break;
      }
      if (turn_time.count() != 0) std::this_thread::sleep_for(turn_time);
      ahead.done(i);
      if (static_cast<int>(i) == end_after) break;
    }
  }
  seen.left_open = access.left_open();
  seen.left_allocated = access.left_allocated();
  return seen;
}

// The reading a page must give: its whole bytes scanned at once (the later ones, for a page that
// changed), as far as they go.
page_reading expected_reading(const fake_page& page) {
  std::string bytes = page.changed.empty() ? page.bytes : page.changed;
  page_reading reading{};
  scan_page(bytes.c_str(), bytes.size(), reading.result);
  const std::size_t line = strnlen(reading.result.first_line, sizeof reading.result.first_line);
  bool non_ascii = false;
  for (std::size_t i = 0; i < line; ++i) {
    non_ascii = non_ascii || static_cast<unsigned char>(reading.result.first_line[i]) >= 0x80;
  }
  reading.utf8_line = non_ascii && page_is_utf8(bytes.c_str(), bytes.size());
  return reading;
}

struct read_ahead_case {
  const char* what;
  std::vector<fake_page> pages;
  std::string turns;  // as run_seen has them
  read_ahead_limits limits = {.pages = 4, .bytes = 4096, .workers = 3};
  int end_after = -1;
  // A run slower than its workers, which then find the window full and sleep.
  std::chrono::microseconds turn_time{};
};

void PrintTo(const read_ahead_case& c, std::ostream* out) { *out << c.what; }

std::vector<fake_page> numbered_pages(int count, int first = 0) {
  std::vector<fake_page> pages;
  for (int i = first; i < first + count; ++i) pages.push_back({.bytes = thread_page(i)});
  return pages;
}

std::vector<fake_page> with(std::vector<fake_page> pages, std::size_t at, fake_page page) {
  pages[at] = std::move(page);
  return pages;
}

// A page of exactly `size` bytes, an anchored thread page padded out.
fake_page page_of_size(int number, std::size_t size) {
  std::string bytes = thread_page(number);
  bytes.resize(size, ' ');
  return {.bytes = bytes};
}

// Without anchors the scan is never final: a page that shrank must still end its read.
const std::string k_no_thread = "<html><body>no thread here</body></html>";

std::vector<read_ahead_case> read_ahead_cases() {
  std::vector<read_ahead_case> cases;
  const read_ahead_limits one_worker{.pages = 4, .bytes = 4096, .workers = 1};
  const read_ahead_limits eight_workers{.pages = 4, .bytes = 4096, .workers = 8};
  const read_ahead_limits no_workers{.pages = 4, .bytes = 4096, .workers = 0};

  cases.push_back({"pages read ahead in order", numbered_pages(12), "AAAAAAAAAAAA"});
  cases.push_back({"one worker", numbered_pages(9), "AAAAAAAAA", one_worker});
  cases.push_back({"more workers than the window has places", numbered_pages(20),
                   std::string(20, 'A'), eight_workers});
  cases.push_back(
      {"no workers: every page read at its turn", numbered_pages(5), "YYYYY", no_workers});
  // Workers that find the window full sleep until a quarter of it is free for each one awake: the
  // last pages, fewer than that, are read when the run waits for them.
  cases.push_back({.what = "a run slower than its workers",
                   .pages = numbered_pages(42),
                   .turns = std::string(42, 'A'),
                   .limits = {.pages = 16, .bytes = 4096, .workers = 2},
                   .turn_time = std::chrono::milliseconds(2)});
  cases.push_back(
      {"empty pages", {{.bytes = ""}, {.bytes = ""}, {.bytes = thread_page(2)}}, "AAA"});
  cases.push_back({"a page that fills the window's bytes exactly is read ahead",
                   with(numbered_pages(5), 2, page_of_size(2, 4095)), "AAAAA"});
  cases.push_back({"a page of the window's byte size is read at its turn",
                   with(numbered_pages(5), 2, page_of_size(2, 4096)), "AAYAA"});
  cases.push_back({"a page of the window's byte size first, with one worker",
                   with(numbered_pages(4), 0, page_of_size(0, 4096)), "YAAA", one_worker});
  cases.push_back({"pages the window cannot hold two of at once",
                   {page_of_size(0, 3000), page_of_size(1, 3001), page_of_size(2, 3002),
                    page_of_size(3, 3003), page_of_size(4, 3004)},
                   "AAAAA",
                   eight_workers});
  cases.push_back({"a page that cannot be opened ahead is opened at its turn",
                   with(numbered_pages(6), 2, {.bytes = thread_page(2), .open_fails_ahead = true}),
                   "AAYAAA"});
  cases.push_back({"a page that cannot be read ahead is read at its turn",
                   with(numbered_pages(6), 3, {.bytes = thread_page(3), .read_fails_ahead = true}),
                   "AAAYAA"});
  cases.push_back(
      {"a page without a buffer ahead is read at its turn",
       with(numbered_pages(6), 1, {.bytes = thread_page(1, 500), .allocation_fails = true}),
       "AYAAAA"});
  cases.push_back(
      {"the first and the last page fail ahead",
       with(with(numbered_pages(5), 0, {.bytes = thread_page(0), .open_fails_ahead = true}), 4,
            {.bytes = thread_page(4), .read_fails_ahead = true}),
       "YAAAY"});
  cases.push_back(
      {"pages that fail ahead one after another",
       with(with(numbered_pages(5), 1, {.bytes = thread_page(1), .read_fails_ahead = true}), 2,
            {.bytes = thread_page(2), .open_fails_ahead = true}),
       "AYYAA", eight_workers});
  cases.push_back(
      {"a page that cannot be opened at its turn stops the run",
       with(numbered_pages(8), 3,
            {.bytes = thread_page(3), .open_fails_ahead = true, .open_fails_at_turn = true}),
       "AAAX"});
  cases.push_back(
      {"a page that cannot be read at its turn stops the run",
       with(numbered_pages(8), 2,
            {.bytes = thread_page(2), .read_fails_ahead = true, .read_fails_at_turn = true}),
       "AAX", eight_workers});
  cases.push_back({"a page too large for the window that cannot be read stops the run",
                   with(numbered_pages(8), 0,
                        {.bytes = k_no_thread, .size = 100000, .read_fails_at_turn = true}),
                   "X"});
  cases.push_back({"the run ends early while pages wait for bytes",
                   {page_of_size(0, 3000), page_of_size(1, 3001), page_of_size(2, 3002),
                    page_of_size(3, 3003), page_of_size(4, 3004), page_of_size(5, 3005)},
                   "AA",
                   eight_workers,
                   1});
  cases.push_back(
      {"the run ends early after its first page", numbered_pages(30), "A", eight_workers, 0});
  // Read ahead and at its turn: a read that ends early is the page's end, not a reason to read on.
  cases.push_back({"a page that shrinks while read ahead",
                   with(numbered_pages(4), 1, {.bytes = k_no_thread, .size = 3000}), "AAAA"});
  cases.push_back({"a page with anchors that shrinks while read ahead",
                   with(numbered_pages(4), 1, {.bytes = thread_page(1), .size = 3000}), "AAAA"});
  cases.push_back({"a page that shrinks while read at its turn",
                   with(numbered_pages(4), 1, {.bytes = k_no_thread, .size = 1 << 20}), "AYAA"});
  cases.push_back({"a page that shrinks to nothing",
                   with(numbered_pages(3), 0, {.bytes = "", .size = 100}), "AAA"});
  // Read in pieces: the anchors of a page past its first piece, ahead and at its turn.
  cases.push_back({"anchors past the first piece",
                   {{.bytes = thread_page(0, 200000)},
                    {.bytes = thread_page(1, 70000)},
                    {.bytes = thread_page(2, 300000)},
                    {.bytes = thread_page(3)}},
                   "AAYA",
                   {.pages = 4, .bytes = std::uint64_t{1} << 18, .workers = 3}});
  // Page 1's read fails only once page 2 was read and its buffer released: by then the window has
  // a ready page behind the cutoff, and page 2 is saved again before its second read. Read alone,
  // page 1 is done; the window must start again at page 2 and have dropped the reading it had of
  // it.
  for (const unsigned workers : {2U, 3U, 8U}) {
    fake_page fails{.bytes = thread_page(1), .read_fails_ahead = true};
    fails.read_waits_for_release_of = 2;
    std::vector<fake_page> pages = with(numbered_pages(6), 1, fails);
    pages[2] = {.bytes = thread_page(2, 10), .changed = thread_page(20, 10)};
    cases.push_back({workers == 2   ? "a read that fails after the next page was read, 2 workers"
                     : workers == 3 ? "a read that fails after the next page was read, 3 workers"
                                    : "a read that fails after the next page was read, 8 workers",
                     pages,
                     "AYAAAA",
                     {.pages = 4, .bytes = 4096, .workers = workers}});
  }
  return cases;
}

class read_ahead_table : public testing::TestWithParam<read_ahead_case> {};

TEST_P(read_ahead_table, turns_and_readings) {
  const read_ahead_case& c = GetParam();
  // Kept alive by the run's thread too, which a hung run leaves behind.
  auto access = std::make_shared<fake_access>(c.pages);
  auto seen = std::make_shared<std::promise<run_seen>>();
  std::future<run_seen> result = seen->get_future();
  std::thread run(
      [access, seen, limits = c.limits, end_after = c.end_after, turn_time = c.turn_time] {
        seen->set_value(run_pages(*access, limits, end_after, turn_time));
      });
  if (result.wait_for(k_hang) != std::future_status::ready) {
    run.detach();
    FAIL() << "the run hung";
  }
  run.join();
  const run_seen got = result.get();

  EXPECT_EQ(got.turns, c.turns);
  for (std::size_t i = 0; i < got.turns.size() && i < got.readings.size(); ++i) {
    if (got.turns[i] == 'X') continue;
    const page_reading want = expected_reading(c.pages[i]);
    const scan_result& r = got.readings[i].result;
    EXPECT_STREQ(r.image_name, want.result.image_name) << "page " << i;
    EXPECT_STREQ(r.first_line, want.result.first_line) << "page " << i;
    EXPECT_EQ(r.image_found, want.result.image_found) << "page " << i;
    EXPECT_EQ(r.line_found, want.result.line_found) << "page " << i;
    EXPECT_EQ(got.readings[i].utf8_line, want.utf8_line) << "page " << i;
  }
  EXPECT_EQ(got.left_open, 0) << "pages left open";
  EXPECT_EQ(got.left_allocated, 0U) << "buffers not released";
}

INSTANTIATE_TEST_SUITE_P(cases, read_ahead_table, testing::ValuesIn(read_ahead_cases()),
                         [](const testing::TestParamInfo<read_ahead_case>& info) {
                           return case_name(info.param.what);
                         });

// A UTF-8 page read ahead says its first line is to be converted; a Shift-JIS one does not.
TEST(read_ahead, utf8_line) {
  fake_access access({{.bytes = "<meta charset=\"utf-8\"><blockquote>\xE3\x81\x82<br>"},
                      {.bytes = "<blockquote>\x82\xA0<br>"}});
  const run_seen seen = run_pages(access, {.pages = 4, .bytes = 4096, .workers = 2}, -1);
  ASSERT_EQ(seen.turns, "AA");
  EXPECT_TRUE(seen.readings[0].utf8_line);
  EXPECT_FALSE(seen.readings[1].utf8_line);
}

}  // namespace
