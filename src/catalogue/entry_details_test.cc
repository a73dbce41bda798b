// Who the thread is, from every place a saved page gives it, and what the page says of its state,
// in tables of heads and pages as the boards' layouts write them.
#include "catalogue/entry_details.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

// Thirteen digits without the dot or extension. The heads below link the opening file as this
// number followed by ".jpg", while the last case of the first table links "src/1.jpg", which does
// not match and so gives no board.
constexpr std::string_view k_image = "1718000000001";

// The fixtures' Shift-JIS from readable UTF-8, by the platform's converter (the Windows build's
// tests have no iconv); the names expected from UTF-8 titles are written as bytes.
std::string sjis(const std::string& utf8) {
  // EXPECT_TRUE records a failed conversion, with the text that caused it, and lets the test run
  // on. ASSERT_TRUE could not stand here, since it needs a function that returns void.
  std::string out;
  EXPECT_TRUE(shift_jis_form(utf8, out)) << utf8;
  return out;
}

// Each row is one head with the board and number it must yield, and several rows hold two sources
// at once so that their order is tested as well as their form. A new source in find_address needs
// a row beside each neighbour it must win or lose against.
TEST(find_address, takes_the_first_thread_address_a_page_gives) {
  struct {
    const char* what;
    std::string head;
    // Empty means that no source gave a board, which is also the value a new entry_details starts
    // with.
    std::string board;
    // Checked apart from the board because the two may come from different sources. In the image
    // server's row the board jun/b comes from the path of the file's link and the number 15299641
    // from the resto field.
    std::string thread;
  } const cases[] = {
      {"a saved-from comment",
       "<!-- saved from url=(0043)https://may.2chan.net/b/res/12345.htm -->", "may/b", "12345"},
      {"a canonical link in upper case, unquoted",
       "<LINK REL=CANONICAL HREF=https://may.2chan.net/b/res/12345.html>", "may/b", "12345"},
      {"a query and a fragment aside, HTTP in upper case",
       "<link rel=\"canonical\" href=\"HTTP://jun.2chan.net/b/res/77.htm?x=1#r5\">", "jun/b", "77"},
      {"a single-file save's url: line",
       "<html><!--\n Page saved with a tool \n url: https://may.2chan.net/b/res/12345.htm \n-->",
       "may/b", "12345"},
      {"a url: right after a comment opened inside a comment",
       "<!-- x <!--url: https://may.2chan.net/b/res/9.htm -->", "may/b", "9"},
      {"a url: line of a later comment, the first having none",
       "<!-- nothing --><!--\nurl: https://may.2chan.net/b/res/8.htm\n-->", "may/b", "8"},
      {"a url: inside a line is no url: line",
       "<!-- see url: https://may.2chan.net/b/res/7.htm -->", "", ""},
      {"the first source wins over a later one",
       "<!-- saved from url=(0040)https://a.2chan.net/b/res/1.htm --><link rel=canonical "
       "href=\"https://b.2chan.net/c/res/2.htm\">",
       "a/b", "1"},
      {"a source that is no thread's is passed over",
       "<!-- saved from url=(0022)https://may.2chan.net/ --><link rel=canonical "
       "href=\"https://may.2chan.net/b/res/3.htm\">",
       "may/b", "3"},
      {"no host, another extension, no number: no address",
       "<link rel=canonical href=\"https:///b/res/1.htm\"><link rel=canonical "
       "href=\"https://a.net/b/res/1.php\"><link rel=canonical href=\"https://a.net/b/res/.htm\">",
       "", ""},
      {"without one, the board of the opening file's link",
       "<a href=\"https://may.2chan.net/b/src/1718000000001.jpg\"><img src=t.jpg></a>", "may/b",
       ""},
      {"an image server keeps the board server in its path: the board is never its name",
       "<a href=\"http://jan.2chan.net/jun/b/src/1718000000001.jpg\">i</a>"
       "<input type=hidden name=resto value=\"15299641\"> No.15299641",
       "jun/b", "15299641"},
      {"the reply form's resto field gives the number, before the opening post's No.",
       "<form><INPUT TYPE=hidden NAME=RESTO VALUE=42></form><span class=cno>No.41</span>", "",
       "42"},
      {"a resto that is no number, or another field, gives none; the last No. before the comment",
       "<input name=resto value=\"x1\"><input name=restore value=\"7\">No.x No.3 No.5<br>", "",
       "5"},
      {"an absolute link to a thread's page gives its board and number",
       "<a href=\"https://img.2chan.net/b/res/1350000000.htm#r1\">x</a>", "img/b", "1350000000"},
      {"a relative link gives the number alone, and the file its board",
       "<a href=\"/b/res/77.htm\">x</a><a href=\"//dat.2chan.net/b/src/1718000000001.jpg\">", "",
       "77"},
      {"a link into another folder named res is no thread's",
       "<a href=\"xres/5.htm\">x</a><a href=\"res/6.php\">y</a><a href=res/8.html>z</a>", "", "8"},
      {"the saved-from board stands, a later source adds the number",
       "<!-- saved from url=(0030)https://may.2chan.net/b/ -->"
       "<a href=\"https://jun.2chan.net/jun/b/src/1718000000001.jpg\">i</a> No.9",
       "jun/b", "9"},
      {"a host that is no board server's name is the board as the page names it",
       "<link rel=canonical href=\"https://example.net/b/res/3.htm\">"
       "<a href=\"https://www.example.org/x/b/src/1718000000001.jpg\">",
       "example.net/b", "3"},
      {"nothing of the sort: nothing", "<html><title>x</title><a href=\"src/1.jpg\">", "", ""},
  };
  for (const auto& c : cases) {
    // Made anew for each row: the function fills in a struct it is handed, so one kept from the
    // row before could pass on its board or number where a row expects none.
    entry_details details;
    // The location is empty, as for a plain page, so these rows test the page's own sources alone.
    // The heads are plain ASCII and the board's name is not checked, so the encoding flag has no
    // bearing on the results.
    find_address(c.head, k_image, "", false, &details);
    EXPECT_EQ(details.board, c.board) << c.what;
    EXPECT_EQ(details.thread, c.thread) << c.what;
  }
}

// An archive's HTML part gives its address beside the page's own: after the comments and the
// canonical link, before the page's links.
TEST(find_address, takes_an_archives_location_after_the_pages_own_addresses) {
  entry_details details;
  // The relative link would give the number 1 and no board. Expecting may/b and 2 shows that the
  // location is asked before the page's links; with the order turned round the number would be 1.
  find_address("<a href=\"/b/res/1.htm\">", "", "https://may.2chan.net/b/res/2.htm", false,
               &details);
  EXPECT_EQ(details.board, "may/b");
  EXPECT_EQ(details.thread, "2");
  entry_details canonical;
  // Here both sources are whole thread addresses, so the result tells which was asked first: the
  // canonical link's img/b and 3 must stand, and neither half may be taken from the location.
  find_address("<link rel=canonical href=\"https://img.2chan.net/b/res/3.htm\">", "",
               "https://may.2chan.net/b/res/2.htm", false, &canonical);
  EXPECT_EQ(canonical.board, "img/b");
  EXPECT_EQ(canonical.thread, "3");
}

// The rows go round the edges of what counts as a board server. MAY.2chan.net:8080 has three
// labels and gives MAY/b, its port dropped and its letter case kept; example.net has too few
// labels; .x.y has two dots but nothing before the first, so it is kept whole.
TEST(board_of_host, names_a_board_server_without_the_site_and_any_other_host_whole) {
  struct {
    const char* host;
    const char* board;
  } const cases[] = {
      {"may.2chan.net", "may/b"},         {"MAY.2chan.net:8080", "MAY/b"},
      {"example.net", "example.net/b"},   {"www.example.net", "www.example.net/b"},
      {"192.168.0.10", "192.168.0.10/b"}, {"[::1]", "[::1]/b"},
      {"localhost", "localhost/b"},       {".x.y", ".x.y/b"},
  };
  // The folder is "b" throughout, so that only the host decides the outcome.
  for (const auto& c : cases) EXPECT_EQ(board_of_host(c.host, "b"), c.board) << c.host;
  // The folder before the board's names the server only when the host is a board server's kind of
  // name. So jan.2chan.net/jun/b gives jun/b, while example.net/boards/b, with a host of two
  // labels, passes over "boards" and gives example.net/b. An address that ends at src/ names no
  // file and gives no board.
  EXPECT_EQ(board_of_file("https://jan.2chan.net/jun/b/src/1.jpg"), "jun/b");
  EXPECT_EQ(board_of_file("https://may.2chan.net/b/src/1.jpg"), "may/b");
  EXPECT_EQ(board_of_file("https://example.net/boards/b/src/1.jpg"), "example.net/b");
  EXPECT_EQ(board_of_file("https://may.2chan.net/b/src/"), std::nullopt);
  EXPECT_EQ(address_of_thread("https://jun.2chan.net/b/res/12.htm")->board, "jun/b");
}

TEST(board_name_in_title, takes_the_words_before_the_last_at_mark_after_the_last_dash) {
  struct {
    const char* what;
    std::string title;
    // Tells how the title's bytes are read. The expected name is Shift-JIS markup either way.
    bool utf8;
    // In "a - b - 虹裏＠x" the last dash before the mark decides, so "a - b" falls away whole. The
    // row without a mark by its label has the bytes 81 97 in its middle, but they are the end of
    // one two-byte character and the start of the next: a search must step by characters, not by
    // bytes.
    std::string name;
  } const cases[] = {
      {"a thread's title, Shift-JIS", sjis("今日の晩ご飯 - 二次元裏＠ふたば"), false,
       sjis("二次元裏")},
      {"the older form, the board's name alone", sjis("二次元裏＠ふたば"), false, sjis("二次元裏")},
      {"UTF-8, a dash inside the first words", "a - b - \xE8\x99\xB9\xE8\xA3\x8F\xEF\xBC\xA0x",
       true, "\x93\xF8\x97\xA0"},  // 虹裏
      {"a character without a Shift-JIS form becomes a reference",
       "x - \xF0\x9F\x98\x80 \xEF\xBC\xA0y", true, "&#128512;"},
      {"a second byte that looks like the mark is no mark", "\x88\x81\x97\x41", false, ""},
      {"a half-width @ is no mark", "x - board@site", false, ""},
      {"nothing before the mark", sjis(" - ＠ふたば"), false, ""},
      {"no title", "", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(board_name_in_title(c.title, c.utf8), c.name) << c.what;
  // The same rule reached through find_address, which must find the title element itself, here in
  // upper case. No image name or location is needed for it.
  entry_details details;
  find_address(sjis("<TITLE>スレ - 二次元裏＠ふたば</TITLE>"), "", "", false, &details);
  EXPECT_EQ(details.board_name, sjis("二次元裏"));
}

// The old table layout's reply and the div.thre layout's, around `comment`, in Shift-JIS.
std::string old_reply(const std::string& comment, const std::string& table = "<table border=0>") {
  // One call adds one blockquote and so one reply, with `comment` inside it, where a note must not
  // count. Only the opening table tag can be changed, which is how a row marks a post as deleted.
  // The number stays No.2 in each reply, as the count rests on the blockquotes.
  return table + "<tr><td bgcolor=#F0E0D6>No.2<BLOCKQUOTE>" + comment +
         "</BLOCKQUOTE></td></tr></table>\r\n";
}

TEST(read_posts, counts_replies_and_deleted_posts_and_reads_the_state_outside_comments) {
  // Holds the one blockquote that is not a reply, so a row's expected count equals its calls of
  // old_reply: 0 for this alone, and -1 for a page without it or any other blockquote.
  const std::string op = "<a href=x>i</a><blockquote>op</blockquote>";
  struct {
    const char* what;
    std::string page;
    bool utf8;
    thread_state state;
    long replies;
    // Posts, not signs of deletion. Of the four replies in the second row, one has the class, one
    // has both the class and the words, one has the words alone and one has the class "undeleted":
    // 1 + 1 + 1 + 0 = 3.
    long deleted;
    // Filled only when the state is expiring and the note's time is ASCII. In the row with both
    // notes the page says 20:59, but full wins and the time is expected to be empty.
    std::string expires;
  } const cases[] = {
      {"a thread with nothing said", op + old_reply("a") + old_reply("b"), false,
       thread_state::live, 2, 0, ""},
      {"a deleted post's table, and one whose comment says so, each once",
       op + old_reply("a", "<table border=0 class=\"deleted\">") +
           old_reply(sjis("書き込みをした人によって削除されました"), "<table class='x deleted'>") +
           old_reply(sjis("スレッドを立てた人によって削除されました")) +
           old_reply("c", "<table class=\"undeleted\">"),
       false, thread_state::live, 4, 3, ""},
      {"the deleted note in UTF-8",
       op + old_reply("\xE3\x81\xAB\xE3\x82\x88\xE3\x81\xA3\xE3\x81\xA6\xE5\x89\x8A\xE9\x99\xA4"
                      "\xE3\x81\x95\xE3\x82\x8C\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F"),
       true, thread_state::live, 1, 1, ""},
      {"the expiry note with its time",
       "<span class=\"cntd\">20:59" + sjis("頃消えます") + "</span>" + op + old_reply("a"), false,
       thread_state::expiring, 1, 0, "20:59"},
      {"the expiry note with words that are no ASCII time",
       op + "<span class=cntd>" + sjis("明日頃消えます") + "</span>", false, thread_state::expiring,
       0, 0, ""},
      {"the words in another span, or after a tag in the span, are no expiry note",
       op + "<span class=\"cnw\">20:59" + sjis("頃消えます") + "</span><span class=cntd><b>1" +
           sjis("頃消えます") + "</span>",
       false, thread_state::live, 0, 0, ""},
      {"the old layout's note, after the opening post",
       op + "<font color=\"#f00000\"><b>" + sjis("このスレは古いので、もうすぐ消えます。") +
           "</b></font><br>" + old_reply("a"),
       false, thread_state::expiring, 1, 0, ""},
      {"a note quoted in a comment is none",
       op + old_reply(sjis("このスレは古いので、もうすぐ消えます。上限に達しました")), false,
       thread_state::live, 1, 0, ""},
      {"the reply limit's note, which wins over the expiry note",
       op + "<span class=cntd>20:59" + sjis("頃消えます") + "</span>" + old_reply("a") +
           "<div class=\"maxres\">" + sjis("レス数が上限1000に達しました") + "</div>",
       false, thread_state::full, 1, 0, ""},
      {"the limit and the words far apart, or a tag between, are no note",
       op + sjis("上限") + std::string(40, 'x') + sjis("に達しました") +
           sjis("上限<b>に達しました"),
       false, thread_state::live, 0, 0, ""},
      {"a not-found page", "<html><body><h1>404 File Not Found</h1></body></html>", false,
       thread_state::gone, -1, 0, ""},
      {"the board's own not-found page", sjis("<html><body>該当記事がみつかりません</body></html>"),
       false, thread_state::gone, -1, 0, ""},
      {"a thread that quotes the not-found text is no not-found page",
       op + old_reply("404 File Not Found"), false, thread_state::live, 1, 0, ""},
      {"a comment left open runs to the end", op + "<blockquote>x" + sjis("上限に達しました"),
       false, thread_state::live, 1, 0, ""},
      {"no post and nothing said", "<html></html>", false, thread_state::live, -1, 0, ""},
  };
  for (const auto& c : cases) {
    const post_facts facts = read_posts(c.page, c.utf8);
    EXPECT_EQ(facts.replies, c.replies) << c.what;
    EXPECT_EQ(facts.deleted, c.deleted) << c.what;
    // The state is an enum class without a printer here, so a failure shows no enumerator's name;
    // the row's label tells which page it was.
    EXPECT_EQ(facts.state, c.state) << c.what;
    EXPECT_EQ(facts.expires, c.expires) << c.what;
  }
}

// The head ends at the first BLOCKQUOTE in any letter case; the replies are the blockquotes after
// the first, "<blockquote" followed by a space or the tag's end, so that <blockquotes> is none.
TEST(before_first_comment, ends_at_the_first_blockquote_in_any_case) {
  // The view stops at the word and not at its tag, so the "<" before it stays as the last byte.
  // Code that scans the head must expect to end on that unfinished tag.
  EXPECT_EQ(before_first_comment("<a href=x>i</a><BLOCKQUOTE>line<br><blockquote>"),
            "<a href=x>i</a><");
  EXPECT_EQ(before_first_comment("<a>no quote</a>"), "<a>no quote</a>");
  // Three tags count, the third with a line break after its name, and taking off the opening post
  // leaves 2. The closing tags add nothing.
  EXPECT_EQ(count_replies("<BLOCKQUOTE>op</BLOCKQUOTE><blockquote class=x>1</blockquote>"
                          "<Blockquote\n>2</blockquote><blockquotes>no</blockquotes>"),
            2);
  // Zero and -1 must stay apart: the first is a thread nobody has answered, the second a page with
  // no post to count from.
  EXPECT_EQ(count_replies("<blockquote>only the opening post</blockquote>"), 0);
  EXPECT_EQ(count_replies("no post"), -1);
}

}  // namespace
