// The search's text beside the catalogue page: the nonce in the page's policy, the chunks' names
// and bytes.
#include "catalogue/text_chunks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the nonce helpers, the recognition of chunk names and the bytes text_chunks makes, all in
// memory: nothing here writes a file. One fixed nonce serves the tests that need a known one, so
// whole expected strings can be spelt out. For the chunks, rows and threads are built by hand, and
// chunk_call puts together the expected script, which utf16le encodes apart from the code under
// test.
const std::string k_nonce = "0123456789abcdef0123456789abcdef";

TEST(text_chunks, fresh_nonces_are_hexadecimal_and_differ) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    std::string nonce;
    ASSERT_TRUE(fresh_nonce(&nonce));
    ASSERT_EQ(nonce.size(), k_nonce_length);
    // The name check accepts only 32 lower-case hexadecimal digits before the hyphen, so it tests
    // the nonce's digits too.
    EXPECT_TRUE(is_text_chunk_name(nonce + "-0001.js")) << nonce;
    seen.insert(nonce);
  }
  // The set drops duplicates, so a repeated nonce would leave fewer than eight.
  EXPECT_EQ(seen.size(), 8U);
}

TEST(text_chunks, the_nonce_goes_first_into_the_policys_script_src) {
  struct {
    const char* what;
    std::string head;
    std::string with;
  } const cases[] = {
      {"the program's policy", "<meta content=\"default-src 'none'; script-src 'sha256-x'\">",
       "<meta content=\"default-src 'none'; script-src 'nonce-" + k_nonce + "' 'sha256-x'\">"},
      {"a head without a policy", "<head><title>t</title>", "<head><title>t</title>"},
      {"only the first script-src", "script-src a; script-src b",
       "script-src 'nonce-" + k_nonce + "' a; script-src b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(head_with_nonce(c.head, k_nonce), c.with) << c.what;
    // The round trip must also take out the space put in after the nonce, or two writes of one
    // page would differ.
    EXPECT_EQ(without_nonce(head_with_nonce(c.head, k_nonce)), c.head) << c.what;
  }
  // Four digits are no nonce, so the text stays as it is.
  EXPECT_EQ(without_nonce("'nonce-0123' x"), "'nonce-0123' x");
}

// Five digits pass because the number is padded to four, not cut to it. The name made with
// substr(1) has 31 digits, so its hyphen falls where the last digit should be.
TEST(text_chunks, chunk_names_are_recognised_by_their_form_alone) {
  struct {
    std::string name;
    bool chunk;
  } const cases[] = {
      {k_nonce + "-0001.js", true},
      {k_nonce + "-12345.js", true},
      {k_nonce + "-001.js", false},
      {k_nonce + "-0001.js.txt", false},
      {k_nonce + "-00a1.js", false},
      {"0123456789ABCDEF0123456789ABCDEF-0001.js", false},
      {"mine.js", false},
      {k_nonce.substr(1) + "-0001.js", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_text_chunk_name(c.name), c.chunk) << c.name;
}

// The state matters for the order alone: the case with a gone row expects its entry after the live
// ones.
catalogue_row row_with(std::string posts, thread_state state = thread_state::live) {
  catalogue_row row{.page = "", .row_file = "", .bytes = "", .image_name = "", .number = -1};
  row.posts = std::move(posts);
  row.details.state = state;
  return row;
}

// One entry for each row, in the rows' order.
std::vector<thread_entry> one_each(std::size_t count) {
  // With a single save in each entry, the posts come straight from the row and nothing is merged.
  std::vector<thread_entry> threads;
  for (std::size_t i = 0; i < count; ++i) threads.push_back({.saves = {i}});
  return threads;
}

// ASCII text as UTF-16, little-endian, after its byte order mark.
std::string utf16le(std::string_view ascii) {
  // Holds for ASCII only, where the high byte of each unit is zero.
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A chunk's bytes: its call, with each of `posts` (ASCII) after an entry separator in its comment.
std::string chunk_call(int number, int count, int first, const std::vector<std::string>& posts) {
  // The entry count is the size of `posts`, so an entry without posts must be passed as an empty
  // string.
  std::string bytes = "catalogue_text(\"" + k_nonce + "\"," + std::to_string(number) + "," +
                      std::to_string(count) + "," + std::to_string(first) + "," +
                      std::to_string(posts.size()) + ",function(){/*";
  for (const std::string& entry : posts) bytes += "\x04" + entry;
  return utf16le(bytes + "*/});\r\n");
}

TEST(text_chunks, each_chunk_is_one_call_with_its_entries_posts_in_the_pages_order) {
  // With its separator this entry counts 4194304 + 1 bytes, past the limit, so the next entry,
  // index 1, opens chunk 2.
  const std::string big(k_text_chunk_bytes, 'x');
  struct {
    const char* what;
    // Literals are split after \x01 and \x02 where a letter such as "a" follows, since a hex
    // escape would take it as another digit.
    std::vector<catalogue_row> rows;
    // In {1, 0, 3} row 1 is shown and gives posts 1 and 2; row 0 adds its first post 3, its repeat
    // and the unnumbered post being dropped; row 3 adds post 4.
    std::vector<thread_entry> threads;
    std::vector<std::string> bytes;
  } const cases[] = {
      {"no posts at all: no chunk", {row_with(""), row_with("")}, one_each(2), {}},
      {"one chunk, an entry without posts kept in its place",
       {row_with(""), row_with("1\x01\x01"
                               "a")},
       one_each(2),
       {chunk_call(1, 1, 0,
                   {"",
                    "1\x01\x01"
                    "a"})}},
      {"a chunk ends after the entry that takes it past its size",
       {row_with(big), row_with("b"), row_with("c")},
       one_each(3),
       {chunk_call(1, 2, 0, {big}), chunk_call(2, 2, 1, {"b", "c"})}},
      {"a thread's entry has the posts of the save it shows, then those only its others hold",
       {row_with("1\x01t\x01"
                 "a\x02"
                 "3\x01\x01"
                 "deleted later\x02\x01\x01no number\x02"
                 "3\x01\x01"
                 "again"),
        row_with("1\x01t\x01"
                 "a\x02"
                 "2\x01\x01"
                 "b"),
        row_with("c"),
        row_with("4\x01\x01"
                 "older only")},
       {{.saves = {1, 0, 3}}, {.saves = {2}}},
       {chunk_call(1, 1, 0,
                   {"1\x01t\x01"
                    "a\x02"
                    "2\x01\x01"
                    "b\x02"
                    "3\x01\x01"
                    "deleted later\x02"
                    "4\x01\x01"
                    "older only",
                    "c"})}},
      {"a saved not-found page's entry last, as the page has it",
       {row_with("gone", thread_state::gone), row_with("b"), row_with("c")},
       one_each(3),
       {chunk_call(1, 1, 0, {"b", "c", "gone"})}},
      {"the only posts those of a save the entry does not show",
       {row_with(""), row_with("7\x01\x01"
                               "b")},
       {{.saves = {0, 1}}},
       {chunk_call(1, 1, 0,
                   {"7\x01\x01"
                    "b"})}},
  };
  for (const auto& c : cases) {
    const std::vector<text_chunk> chunks = text_chunks(c.rows, c.threads, k_nonce);
    // Stops the test on a wrong count, as the loop below indexes the expected bytes by chunk.
    ASSERT_EQ(chunks.size(), c.bytes.size()) << c.what;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      // The fixed "-000" fits up to nine chunks.
      EXPECT_EQ(chunks[i].name, "cat/text/" + k_nonce + "-000" + std::to_string(i + 1) + ".js")
          << c.what;
      EXPECT_EQ(chunks[i].bytes, c.bytes[i]) << c.what;
    }
  }
}

}  // namespace
