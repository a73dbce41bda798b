// The board and thread an entry shows, from every place a saved page gives its address, and the
// opening file's link when it gives none.
#include "catalogue/entry_details.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr std::string_view k_image = "1718000000001";

TEST(find_address, takes_the_first_thread_address_a_page_gives) {
  struct {
    const char* what;
    std::string head;
    std::string board;
    std::string thread;
  } const cases[] = {
      {"a saved-from comment",
       "<!-- saved from url=(0043)https://may.2chan.net/b/res/12345.htm -->", "may.2chan.net/b",
       "12345"},
      {"a canonical link in upper case, unquoted",
       "<LINK REL=CANONICAL HREF=https://may.2chan.net/b/res/12345.html>", "may.2chan.net/b",
       "12345"},
      {"a query and a fragment aside, HTTP in upper case",
       "<link rel=\"canonical\" href=\"HTTP://jun.2chan.net/b/res/77.htm?x=1#r5\">",
       "jun.2chan.net/b", "77"},
      {"a single-file save's url: line",
       "<html><!--\n Page saved with a tool \n url: https://may.2chan.net/b/res/12345.htm \n-->",
       "may.2chan.net/b", "12345"},
      {"a url: right after a comment opened inside a comment",
       "<!-- x <!--url: https://may.2chan.net/b/res/9.htm -->", "may.2chan.net/b", "9"},
      {"a url: line of a later comment, the first having none",
       "<!-- nothing --><!--\nurl: https://may.2chan.net/b/res/8.htm\n-->", "may.2chan.net/b", "8"},
      {"a url: inside a line is no url: line",
       "<!-- see url: https://may.2chan.net/b/res/7.htm -->", "", ""},
      {"the first source wins over a later one",
       "<!-- saved from url=(0040)https://a.2chan.net/b/res/1.htm --><link rel=canonical "
       "href=\"https://b.2chan.net/c/res/2.htm\">",
       "a.2chan.net/b", "1"},
      {"a source that is no thread's is passed over",
       "<!-- saved from url=(0022)https://may.2chan.net/ --><link rel=canonical "
       "href=\"https://may.2chan.net/b/res/3.htm\">",
       "may.2chan.net/b", "3"},
      {"no host, another extension, no number: no address",
       "<link rel=canonical href=\"https:///b/res/1.htm\"><link rel=canonical "
       "href=\"https://a.net/b/res/1.php\"><link rel=canonical href=\"https://a.net/b/res/.htm\">",
       "", ""},
      {"without one, the board of the opening file's link",
       "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\"><img src=t.jpg></a>",
       "may.2chan.net/b", ""},
  };
  for (const auto& c : cases) {
    entry_details details;
    find_address(c.head, k_image, &details);
    EXPECT_EQ(details.board, c.board) << c.what;
    EXPECT_EQ(details.thread, c.thread) << c.what;
  }
}

// The head ends at the first BLOCKQUOTE in any letter case; the replies are the blockquotes after
// the first, "<blockquote" followed by a space or the tag's end, so that <blockquotes> is none.
TEST(before_first_comment, ends_at_the_first_blockquote_in_any_case) {
  EXPECT_EQ(before_first_comment("<a href=x>i</a><BLOCKQUOTE>line<br><blockquote>"),
            "<a href=x>i</a><");
  EXPECT_EQ(before_first_comment("<a>no quote</a>"), "<a>no quote</a>");
  EXPECT_EQ(count_replies("<BLOCKQUOTE>op</BLOCKQUOTE><blockquote class=x>1</blockquote>"
                          "<Blockquote\n>2</blockquote><blockquotes>no</blockquotes>"),
            2);
  EXPECT_EQ(count_replies("<blockquote>only the opening post</blockquote>"), 0);
  EXPECT_EQ(count_replies("no post"), -1);
}

}  // namespace
