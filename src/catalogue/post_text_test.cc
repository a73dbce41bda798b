// The text of a thread's posts: each layout's comments, numbers and times, the markup a comment
// holds, and the one text that carries them into the search's files.
#include "catalogue/post_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fields = std::array<std::string, 3>;  // number, time, text

// Turns each post into an array of number, time and text, in that order, since post_text declares
// no operator== while std::array compares element by element. The expected rows in the cases have
// to keep the same order. The strings are copied, so the result outlives the posts it was made
// from.
std::vector<fields> posts_of(std::string_view page, bool utf8, bool whole = true) {
  std::vector<fields> out;
  for (const post_text& post : page_posts(page, utf8, whole)) {
    out.push_back({post.number, post.time, post.text});
  }
  return out;
}

// A post's header is the bytes from the previous "</blockquote" to its own "<blockquote". In the
// last case "No.5" lies inside the first comment, so it is in neither header, and the second post
// takes "No.7". In the old layout the weekday is two bytes of Shift-JIS, within the six that
// last_time allows, and 09:01 is followed by a space instead of ':', so that time ends at its
// minutes. The two cases with an open comment share one page and differ in `whole` alone: true
// takes "b" up to the page's end, false stops before adding it.
TEST(page_posts, every_layout_gives_each_post_with_its_number_and_time) {
  struct {
    const char* what;
    std::string_view page;
    bool utf8;
    bool whole;
    std::vector<fields> posts;
  } const cases[] = {
      {"the old table layout, Shift-JIS, upper-case tags",
       "<input type=checkbox name=\"12345\"> Name <b>\x82\xC6\x82\xB5\x82\xA0\x82\xAB </b> "
       "08/01/01(\x89\xCE)09:00:00 No.12345\r\n<BLOCKQUOTE>\x82\xA0\x82\xAF<BR>b</BLOCKQUOTE>\r\n"
       "<table border=0><tr><td>\x81\x63</td><td bgcolor=#F0E0D6>Name 08/01/01(\x89\xCE)09:01 "
       "No.12346<BLOCKQUOTE>c</BLOCKQUOTE></td></tr></table>",
       false,
       true,
       {{"12345", "08/01/01(\xE7\x81\xAB)09:00:00", "\xE3\x81\x82\xE3\x81\x91\nb"},
        {"12346", "08/01/01(\xE7\x81\xAB)09:01", "c"}}},
      {"the current div.thre layout, UTF-8",
       "<div class=\"thre\"><span class=\"cnw\">25/11/08(\xE5\x9C\x9F)13:43:20</span>"
       "<span class=\"cno\">No.1350000000</span>\n<blockquote>\xE5\x8B\x95<br>x</blockquote>\n"
       "<table><tr><td class=\"rtd\"><span class=\"cnw\">25/11/08(\xE5\x9C\x9F)13:44:01 "
       "IP:1.2.*</span><span class=\"cno\">No.1350000001</span><blockquote class=\"x\">ok"
       "</blockquote></td></tr></table></div>",
       true,
       true,
       {{"1350000000", "25/11/08(\xE5\x9C\x9F)13:43:20", "\xE5\x8B\x95\nx"},
        {"1350000001", "25/11/08(\xE5\x9C\x9F)13:44:01", "ok"}}},
      {"a post without a number or a time",
       "<blockquote>a</blockquote>",
       false,
       true,
       {{"", "", "a"}}},
      {"no post", "<html><body>x</body></html>", false, true, {}},
      {"a longer tag name is no comment",
       "<blockquotes>a</blockquotes><blockquote>b</blockquote>",
       false,
       true,
       {{"", "", "b"}}},
      {"a comment open at the end of the whole page",
       "<blockquote>a</blockquote><blockquote>b",
       false,
       true,
       {{"", "", "a"}, {"", "", "b"}}},
      {"a comment open at the end of a page read in part",
       "<blockquote>a</blockquote><blockquote>b",
       false,
       false,
       {{"", "", "a"}}},
      {"a number of a later post is the reply's, not one in the comment before",
       "<blockquote>see No.5</blockquote>No.7<blockquote>r</blockquote>",
       false,
       true,
       {{"", "", "see No.5"}, {"7", "", "r"}}},
  };
  for (const auto& c : cases) {
    // Vectors are equal only with the same length and order, so a missing, extra or swapped post
    // fails too. EXPECT_EQ goes on after a failure, and `what` tells which case it was.
    EXPECT_EQ(posts_of(c.page, c.utf8, c.whole), c.posts) << c.what;
  }
}

// 1114112 is 0x110000, one past the last code point, and is held at that value, while zero is
// turned into U+FFFD by reference() itself. In "& a &#;" the first '&' reaches the semicolon with
// a name that is not known, so only that one byte is passed and the later "&#;" is still looked at
// on its own. Of "\r\n" the '\r' is dropped and the '\n' gives the single space.
TEST(comment_text, markup_goes_references_decode_and_line_breaks_stay) {
  struct {
    const char* what;
    std::string_view markup;
    bool utf8;
    std::string_view text;
  } const cases[] = {
      {"line breaks of every spelling", "a<br>b<BR>c<br />d<br/>e", false, "a\nb\nc\nd\ne"},
      {"a quote line kept as text", "<font color=\"#789922\">&gt;\x82\xA0</font><br>b", false,
       ">\xE3\x81\x82\nb"},
      {"links and other tags removed, their text kept",
       "<a href=\"x\">l</a> <b>b</b><span class=\"s\">s</span>", false, "l bs"},
      {"a comment of markup removed", "a<!-- <br> -->b", false, "ab"},
      {"named and numbered references", "&amp;&lt;&gt;&quot;&#39;&#x3042;&#12354;", false,
       "&<>\"'\xE3\x81\x82\xE3\x81\x82"},
      {"references that are none stay as written", "&nope; & a &#; &#xZZ;", false,
       "&nope; & a &#; &#xZZ;"},
      {"a reference past Unicode or to zero", "&#1114112;&#0;", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a '<' that begins no tag", "a < b <3", false, "a < b <3"},
      {"line ends in the markup", "a\r\nb", false, "a b"},
      {"Shift-JIS with a 0x5C trail byte", "\x83\x5C\x82\xA0", false, "\xE3\x82\xBD\xE3\x81\x82"},
      {"invalid UTF-8", "a\xFF", true, "a\xEF\xBF\xBD"},
  };
  // A string_view made from a literal ends at its first zero byte, so a case with a raw zero in it
  // would be cut short there.
  for (const auto& c : cases) {
    EXPECT_EQ(comment_text(c.markup, c.utf8), c.text) << c.what;
  }
}

TEST(posts_string, the_separators_stand_between_fields_and_posts_and_nothing_ends_the_comment) {
  struct {
    const char* what;
    std::vector<post_text> posts;
    std::string_view text;
  } const cases[] = {
      {"no posts", {}, ""},
      {"fields and posts between their separators",
       {{.number = "1", .time = "t", .text = "a\nb"}, {.number = "", .time = "", .text = ""}},
       "1\x01t\x01"
       "a\nb\x02\x01\x01"},
      {"the separators and the escape in a post are U+FFFD",
       {{.number = "\x04",
         .time = "\x03",
         .text = "a\x01"
                 "b\x02"}},
       "\xEF\xBF\xBD\x01\xEF\xBF\xBD\x01"
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"every */ split by the escape, in every field",
       {{.number = "*/", .time = "", .text = "/* x */ **/ */*/"}},
       "*\x03/\x01\x01/* x *\x03/ **\x03/ *\x03/*\x03/"},
      {"markup and Japanese as they are",
       {{.number = "", .time = "", .text = "</script>\xE3\x81\x82"}},
       "\x01\x01</script>\xE3\x81\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posts_string(c.posts), c.text) << c.what;
  }
}

}  // namespace
