// The text of a thread's posts: each layout's comments, numbers and times, the markup a comment
// holds, and the JSON string that carries them into a script.
#include "catalogue/post_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string posts_of(std::string_view page, bool utf8, bool whole = true) {
  return posts_string(page_posts(page, utf8, whole));
}

TEST(page_posts, every_layout_gives_each_post_with_its_number_and_time) {
  struct {
    const char* what;
    std::string_view page;
    bool utf8;
    bool whole;
    std::string_view json;
  } const cases[] = {
      {"the old table layout, Shift-JIS, upper-case tags",
       "<input type=checkbox name=\"12345\"> Name <b>\x82\xC6\x82\xB5\x82\xA0\x82\xAB </b> "
       "08/01/01(\x89\xCE)09:00:00 No.12345\r\n<BLOCKQUOTE>\x82\xA0\x82\xAF<BR>b</BLOCKQUOTE>\r\n"
       "<table border=0><tr><td>\x81\x63</td><td bgcolor=#F0E0D6>Name 08/01/01(\x89\xCE)09:01 "
       "No.12346<BLOCKQUOTE>c</BLOCKQUOTE></td></tr></table>",
       false, true,
       "\"12345\\u000108/01/01(\xE7\x81\xAB)09:00:00\\u0001\xE3\x81\x82\xE3\x81\x91\\nb\\u0002"
       "12346\\u000108/01/01(\xE7\x81\xAB)09:01\\u0001c\""},
      {"the current div.thre layout, UTF-8",
       "<div class=\"thre\"><span class=\"cnw\">25/11/08(\xE5\x9C\x9F)13:43:20</span>"
       "<span class=\"cno\">No.1350000000</span>\n<blockquote>\xE5\x8B\x95<br>x</blockquote>\n"
       "<table><tr><td class=\"rtd\"><span class=\"cnw\">25/11/08(\xE5\x9C\x9F)13:44:01 "
       "IP:1.2.*</span><span class=\"cno\">No.1350000001</span><blockquote class=\"x\">ok"
       "</blockquote></td></tr></table></div>",
       true, true,
       "\"1350000000\\u000125/11/08(\xE5\x9C\x9F)13:43:20\\u0001\xE5\x8B\x95\\nx\\u0002"
       "1350000001\\u000125/11/08(\xE5\x9C\x9F)13:44:01\\u0001ok\""},
      {"a post without a number or a time", "<blockquote>a</blockquote>", false, true,
       "\"\\u0001\\u0001a\""},
      {"no post", "<html><body>x</body></html>", false, true, "\"\""},
      {"a longer tag name is no comment", "<blockquotes>a</blockquotes><blockquote>b</blockquote>",
       false, true, "\"\\u0001\\u0001b\""},
      {"a comment open at the end of the whole page", "<blockquote>a</blockquote><blockquote>b",
       false, true, "\"\\u0001\\u0001a\\u0002\\u0001\\u0001b\""},
      {"a comment open at the end of a page read in part",
       "<blockquote>a</blockquote><blockquote>b", false, false, "\"\\u0001\\u0001a\""},
      {"a number of a later post is the reply's, not one in the comment before",
       "<blockquote>see No.5</blockquote>No.7<blockquote>r</blockquote>", false, true,
       "\"\\u0001\\u0001see No.5\\u00027\\u0001\\u0001r\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posts_of(c.page, c.utf8, c.whole), c.json) << c.what;
  }
}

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
  for (const auto& c : cases) {
    EXPECT_EQ(comment_text(c.markup, c.utf8), c.text) << c.what;
  }
}

TEST(json_string, nothing_a_post_says_can_end_the_script_or_its_string) {
  struct {
    const char* what;
    std::string_view text;
    std::string_view json;
  } const cases[] = {
      {"quotes and backslashes", "a\"b\\c'", "\"a\\\"b\\\\c'\""},
      {"the script's end and markup", "</script><img src=x onerror=y()>&amp;",
       "\"\\u003c/script\\u003e\\u003cimg src=x onerror=y()\\u003e\\u0026amp;\""},
      {"line ends and control characters", "a\nb\rc\td\x7F", "\"a\\nb\\u000dc\\u0009d\\u007f\""},
      {"U+2028 and U+2029", "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA6",
       "\"\\u2028\\u2029\xE2\x80\xA6\""},
      {"Japanese as it is", "\xE3\x81\x82", "\"\xE3\x81\x82\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json) << c.what;
  }
}

TEST(posts_string, the_separators_stand_between_fields_and_posts_never_in_them) {
  const std::vector<post_text> posts = {{.number = "1",
                                         .time = "t",
                                         .text = "a\x01"
                                                 "b\x02"},
                                        {.number = "", .time = "", .text = ""}};
  EXPECT_EQ(posts_string(posts),
            "\"1\\u0001t\\u0001a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\\u0002\\u0001\\u0001\"");
  EXPECT_EQ(posts_string({}), "\"\"");
}

}  // namespace
