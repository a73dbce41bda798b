// The first line's allow-list: the markup first lines carry stands, everything else is text, and
// no line leaves a tag open or closes one it did not open.
#include "catalogue/first_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Runs first_line_markup over a table of lines and compares the result byte for byte with the
// markup written beside each, then over one long generated line. The function keeps nothing
// between calls, so a case depends on no other and new ones can go anywhere in the table. Expected
// strings follow two paths: a tag whose attributes all pass keeps its letter case and quoting,
// while one that loses an attribute is rebuilt in lower case with double quotes.
TEST(first_line_markup, keeps_what_first_lines_carry_and_writes_the_rest_as_text) {
  struct {
    const char* what;
    // Built from a literal, the view ends at the first NUL, so a case holding a NUL byte would
    // need an explicit length. A \x escape also takes in every hex digit after it, so a following
    // letter such as b needs the literal split.
    std::string_view line;
    // The whole output, closing tags added at the end included. In "<b>x</b class=y>" the closing
    // tag becomes text because it has an attribute, so b is still open when the line ends and a
    // further </b> follows.
    std::string_view shown;
  } const cases[] = {
      // Text as it stands.
      {"plain text", "just a line", "just a line"},
      {"Shift-JIS, a quote mark, entities and a lone ampersand",
       "\x82\xA0\x82\xA2 &gt;quote &amp; & more", "\x82\xA0\x82\xA2 &gt;quote &amp; & more"},
      {"a '<' that begins no tag", "a < b <3 <", "a &lt; b &lt;3 &lt;"},
      // Allowed markup as written.
      {"line breaks", "a<br>b<BR>c<br />d<br/>", "a<br>b<BR>c<br />d<br/>"},
      {"bold, italic, struck, underlined", "<b>b</b><i>i</i><s>s</s><U>u</U>",
       "<b>b</b><i>i</i><s>s</s><U>u</U>"},
      {"a quote's colour", "<font color=\"#789922\">&gt;quote</font>",
       "<font color=\"#789922\">&gt;quote</font>"},
      {"an old board's unquoted colour", "<FONT COLOR=red>x</FONT>", "<FONT COLOR=red>x</FONT>"},
      {"a span with classes", "<span class=\"a b-c\">x</span>", "<span class=\"a b-c\">x</span>"},
      {"links: http, https, relative, with &amp;",
       "<a href=\"http://a.example/x?a=1&amp;b=2\">1</a><a href='https://b.example/'>2</a>"
       "<a href=res/123.htm>3</a><a href=\"#top\">4</a>",
       "<a href=\"http://a.example/x?a=1&amp;b=2\">1</a><a href='https://b.example/'>2</a>"
       "<a href=res/123.htm>3</a><a href=\"#top\">4</a>"},
      // Tags that act on the page or swallow what follows: text.
      {"a refresh", "<meta http-equiv=\"refresh\" content=\"1;url=http://127.0.0.1/x\">",
       "&lt;meta http-equiv=\"refresh\" content=\"1;url=http://127.0.0.1/x\">"},
      {"a style sheet", "<style>tr.thread{display:none !important}</style>",
       "&lt;style>tr.thread{display:none !important}&lt;/style>"},
      {"a preconnect", "<link rel=\"preconnect\" href=\"http://a.example/\">",
       "&lt;link rel=\"preconnect\" href=\"http://a.example/\">"},
      {"a comment", "<!-- all after", "&lt;!-- all after"},
      {"plaintext, xmp, textarea", "<plaintext><xmp><textarea>",
       "&lt;plaintext>&lt;xmp>&lt;textarea>"},
      {"the table's end", "</td></tr></table>x", "&lt;/td>&lt;/tr>&lt;/table>x"},
      {"script and event handlers", "<script>x()</script><img src=x onerror=y()><svg onload=z()>",
       "&lt;script>x()&lt;/script>&lt;img src=x onerror=y()>&lt;svg onload=z()>"},
      {"a tag name with other bytes in it", "<b\x82\xA0>x", "&lt;b\x82\xA0>x"},
      // Allowed tags with other attributes keep only the allowed ones.
      {"a link's target and handler",
       "<a href=\"http://a.example/\" target=\"_blank\" onclick=\"x()\">l</a>",
       "<a href=\"http://a.example/\">l</a>"},
      {"a handler on bold", "<b onmouseover=x()>b</b>", "<b>b</b>"},
      {"a style beside a colour", "<font color=red style=\"position:fixed\">x</font>",
       "<font color=\"red\">x</font>"},
      {"a colour that is no colour", "<font color=\"expression(x)\">x</font>", "<font>x</font>"},
      {"a class with markup", "<span class=\"a\" id=b>x</span>", "<span class=\"a\">x</span>"},
      {"a second href", "<a href=\"http://a.example/\" href=\"javascript:x()\">l</a>",
       "<a href=\"http://a.example/\">l</a>"},
      {"an unquoted href rebuilt quoted with &amp;",
       "<a href=res/1.htm?a&amp;b target=_blank>l</a>", "<a href=\"res/1.htm?a&amp;b\">l</a>"},
      // Hrefs that could be another scheme, another host or a share: the link keeps none.
      {"javascript:", "<a href=\"javascript:x()\">l</a>", "<a>l</a>"},
      {"javascript: in mixed case", "<a href=\"JaVaScRiPt:x()\">l</a>", "<a>l</a>"},
      {"a scheme behind a space or a tab",
       "<a href=\" javascript:x()\">l</a><a href=\"jav\tascript:x\">m</a>", "<a>l</a><a>m</a>"},
      {"a colon spelled as a reference",
       "<a href=\"javascript&colon;x()\">l</a><a href=\"&#106;avascript:x\">m</a>",
       "<a>l</a><a>m</a>"},
      {"data:, file:, vbscript:",
       "<a href=\"data:text/html,x\">1</a><a href=file:///etc/passwd>2</a><a href=vbscript:x>3</a>",
       "<a>1</a><a>2</a><a>3</a>"},
      {"another host without a scheme, a share",
       "<a href=\"//a.example/\">1</a><a href=\"\\\\host\\share\">2</a>", "<a>1</a><a>2</a>"},
      // Open and close within the line.
      {"tags left open are closed", "<b>bold <a href=x>link", "<b>bold <a href=x>link</a></b>"},
      {"a closing tag it did not open is text", "x</b></a></font>y", "x&lt;/b>&lt;/a>&lt;/font>y"},
      {"a closing tag closes what opened inside it", "<b><i>x</b>y", "<b><i>x</i></b>y"},
      {"a closing br is text", "a</br>", "a&lt;/br>"},
      {"a closing tag with attributes is text", "<b>x</b class=y>", "<b>x&lt;/b class=y></b>"},
      {"a tag never closed by '>'", "<b", "&lt;b"},
      {"a quote never closed", "<a href=\"http://a.example/>x", "&lt;a href=\"http://a.example/>x"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every case that differs, each with its
  // label.
  for (const auto& c : cases) {
    EXPECT_EQ(first_line_markup(c.line), c.shown) << c.what;
  }
}

// A line of tags that never end costs a bounded look from each '<', and is all text.
TEST(first_line_markup, a_line_of_unclosed_tags_is_text) {
  // The two strings grow in step: the input and the same input with each '<' as &lt;.
  std::string line;
  std::string shown;
  // The size is checked before each append, so 9 bytes at a time the loop runs 1112 times and ends
  // at 10008 bytes. That is well past k_longest_line_tag (2048), so a search from an early '<' is
  // cut off by that limit and not by the line's end.
  while (line.size() < 10000) {
    // Each quote opened here is closed by the next copy's quote, so tag_at goes on reading
    // attributes through its window; with no '>' anywhere it returns nullopt for every '<'.
    line += "<a href=\"";
    shown += "&lt;a href=\"";
  }
  // EXPECT_TRUE keeps a failure from printing both strings, over 13000 bytes each. Only the text
  // is compared: without the limit the result would be the same, just slower to reach.
  EXPECT_TRUE(first_line_markup(line) == shown);
}

}  // namespace
