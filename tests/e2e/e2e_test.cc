// End-to-end tests: each case runs the built program in a fresh temporary folder, feeds its
// standard input through a pipe and compares every byte it printed on standard output and standard
// error, its exit status, and every entry of the folder afterwards (the harness is harness.h).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "case_name.h"
#include "harness.h"
#include "one_file_saves.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

const std::string k_long_base(251, 'n');  // with ".htm" or ".txt" a name of 255 bytes, the limit
// 251 bytes too, in characters of three: "nn" and 83 times "ア".
const std::string k_long_utf8_base = [] {
  std::string base = "nn";
  for (int i = 0; i < 83; ++i) base += "ア";
  return base;
}();

const std::string k_utf8_bom_page = "\xEF\xBB\xBF<blockquote>日本語😀é 〜<br>";
const std::string k_utf8_meta_page = "<meta charset=\"utf-8\"><a href=\"src/" + k_image +
                                     ".jpg\"></a><blockquote>\r\nねこ♥\xE3\x81"
                                     "A\xFF</blockquote>";

// Pages as browsers and archivers save them: ".html" names, titles in any script, UTF-8 pages.
// Names are UTF-8 on disk, which the .exe under Wine sees as the same characters.
std::vector<e2e_case> names_and_pages() {
  const std::vector<entry> extensions = {{"a.htm", k_page},
                                         {"b.html", k_page},
                                         {"C.HTML", k_page},
                                         {"x.htmx", k_page},
                                         {"x.htm~", k_page}};
  // The title of a thread is anyone's to choose: each name stays itself (never a best fit such as
  // the yen sign for a backslash) and nothing beside the folder is read or written.
  const std::vector<entry> look_alikes = {{"..¥evil.htm", k_page},
                                          {"¥a¥b.htm", k_page},
                                          {"..∕evil.htm", k_page},
                                          {"..＼evil.htm", k_page},
                                          {"..﹨evil.htm", k_page}};
  const std::vector<entry> scripts = {
      {"1 うちのねこ.htm", k_page}, {"2 a♥b.htm", k_page},
      {"3 😀.htm", k_page},          {"4 café.htm", k_page},
      {"5 한국어.htm", k_page},     {"6 週末の山歩き - 二次元裏＠ふたば.html", k_page}};
  const std::vector<entry> mixed_case = {{"c.htm", ""},  {"Z.htm", ""}, {"_u.htm", ""},
                                         {"b.htm", ""},  {"A.htm", ""}, {"2.htm", ""},
                                         {"[y.htm", ""}, {"zy.htm", ""}};
  const std::string not_utf8 = sjis("ソース");
  const std::string long_base(80, 'L');
  const auto rows_of = [](const std::vector<entry>& pages, const std::vector<std::string>& links) {
    std::vector<entry> rows;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string& name = pages[i].name;
      rows.push_back({name.substr(0, name.rfind('.')) + ".txt", row(links[i], k_image, "first")});
    }
    return rows;
  };
  const std::vector<std::string> look_alike_links = {"..%C2%A5evil.htm", "%C2%A5a%C2%A5b.htm",
                                                     "..%E2%88%95evil.htm", sjis("..＼evil.htm"),
                                                     "..%EF%B9%A8evil.htm"};
  const std::vector<std::string> script_links = {sjis("1 うちのねこ.htm"),
                                                 "2 a%E2%99%A5b.htm",
                                                 "3 %F0%9F%98%80.htm",
                                                 "4 caf%C3%A9.htm",
                                                 "5 %ED%95%9C%EA%B5%AD%EC%96%B4.htm",
                                                 sjis("6 週末の山歩き - 二次元裏＠ふたば.html")};
  std::string script_records;
  for (const std::string& link : script_links) script_records += link + ",1,1\n";

  return {
      {.what = "pages end in .htm or .html in any letter case",
       .setup = {.before = extensions},
       .expect = {.out = full_run(3),
                  .after = plus(extensions,
                                {{"a.txt", row("a.htm", k_image, "first")},
                                 {"b.txt", row("b.html", k_image, "first")},
                                 {"C.txt", row("C.HTML", k_image, "first")},
                                 {"log.csv", log_file("a.htm,1,1\nb.html,1,1\nC.HTML,1,1\n")}})}},
      // A shorter name comes first, so a.htm gets a.txt and a.html the next name.
      {.what = "a.htm and a.html",
       .setup = {.before = {{"a.html", "<blockquote>second page<br>"}, {"a.htm", k_page}}},
       .expect = {.out = full_run(2),
                  .after = {{"a.html", "<blockquote>second page<br>"},
                            {"a.htm", k_page},
                            {"a.txt", row("a.htm", k_image, "first")},
                            {"a_0001.txt", row("a.html", "", "second page")},
                            {"log.csv", log_file("a.htm,1,1\na.html,0,1\n")}}}},
      {.what = "names in any script",
       .setup = {.before = scripts},
       .expect = {.out = full_run(6),
                  .after = plus(plus(scripts, rows_of(scripts, script_links)),
                                {{"log.csv", log_file(script_records)}})}},
      // Listed as NTFS lists them: a to z as A to Z, so "[" and "_" come after "Z", and "zy"
      // between "Z" and "[".
      {.what = "pages in the order of NTFS",
       .setup = {.before = mixed_case},
       .expect = {.out = full_run(8),
                  .after = plus(mixed_case,
                                {{"2.txt", row("2.htm", "", "")},
                                 {"A.txt", row("A.htm", "", "")},
                                 {"b.txt", row("b.htm", "", "")},
                                 {"c.txt", row("c.htm", "", "")},
                                 {"Z.txt", row("Z.htm", "", "")},
                                 {"zy.txt", row("zy.htm", "", "")},
                                 {"[y.txt", row("[y.htm", "", "")},
                                 {"_u.txt", row("_u.htm", "", "")},
                                 {"log.csv", log_file("2.htm,0,0\nA.htm,0,0\nb.htm,0,0\nc.htm,0,0\n"
                                                      "Z.htm,0,0\nzy.htm,0,0\n[y.htm,0,0\n"
                                                      "_u.htm,0,0\n")}})}},
      {.what = "look-alikes of the backslash stay in the folder",
       .setup = {.before = look_alikes, .outside = {{"evil.htm", "<blockquote>outside<br>"}}},
       .expect = {.out = full_run(5),
                  .after =
                      plus(plus(look_alikes, rows_of(look_alikes, look_alike_links)),
                           {{"log.csv",
                             log_file("..%C2%A5evil.htm,1,1\n..%E2%88%95evil.htm,1,1\n"
                                      "..%EF%B9%A8evil.htm,1,1\n" +
                                      sjis("..＼evil.htm") + ",1,1\n%C2%A5a%C2%A5b.htm,1,1\n")}})}},
      {.what = "a name that is not UTF-8",
       .setup = {.before = {{not_utf8 + ".htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{not_utf8 + ".htm", k_page},
                            {not_utf8 + ".txt", row("%83%5C%81[%83X.htm", k_image, "first")},
                            {"log.csv", log_file(not_utf8 + ".htm,1,1\n")}}},
       .platforms = runs_on::posix,
       .posix_only_because = "Wine holds names as UTF-8"},
      // "ヌ" is 0x83 0x80 in Shift-JIS: a trail byte of 0x80 is percent-encoded like any other.
      {.what = "a name that is not UTF-8 with the byte 0x80",
       .setup = {.before = {{"\x83\x80.htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"\x83\x80.htm", k_page},
                            {"\x83\x80.txt", row("%83%80.htm", k_image, "first")},
                            {"log.csv", log_file("\x83\x80.htm,1,1\n")}}},
       .platforms = runs_on::posix,
       .posix_only_because = "Wine holds names as UTF-8"},
      {.what = "UTF-8 pages",
       .setup = {.before = {{"bom.htm", k_utf8_bom_page}, {"meta.htm", k_utf8_meta_page}}},
       .expect = {.out = full_run(2),
                  .after = {{"bom.htm", k_utf8_bom_page},
                            {"meta.htm", k_utf8_meta_page},
                            {"bom.txt",
                             row("bom.htm", "", sjis("日本語") + "&#128512;&#233; &#12316;")},
                            {"meta.txt",
                             row("meta.htm", k_image, sjis("ねこ") + "&#9829;&#65533;A&#65533;")},
                            {"log.csv", log_file("bom.htm,0,1\nmeta.htm,1,1\n")}}}},
      {.what = "answer full-width Y in Shift-JIS",
       .setup = {.before = k_one_page, .input = sjis("Ｙ") + "\n\n"},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      {.what = "answer full-width y in UTF-8",
       .setup = {.before = k_one_page, .input = "ｙes\n\n"},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      {.what = "answer full-width N",
       .setup = {.before = k_one_page, .input = sjis("Ｎ") + "\n"},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      // Explorer passes the folder dropped on the program as its one argument.
      {.what = "a folder given as the argument",
       .setup = {.before = k_one_page,
                 .outside = {{"outside.htm", k_page}},
                 .run = {.folder_as_argument = true}},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      // The run stops; it never works in the folder it was started in instead, whose page would
      // get a row and a log there (or, not writable by nobody, stop at the log).
      {.what = "a folder given as the argument that cannot be entered",
       .setup = {.before = {},
                 .outside = {{"outside.htm", k_page}},
                 .unreadable = {"."},  // the folder itself, mode 0
                 // a start folder that nobody may list (the scratch root may not be)
                 .run = {.as_nobody = true, .folder_as_argument = true, .deep_parent = 1}},
       .expect = {.out = k_started + k_page_not_found, .status = 1, .after = {}},
       .platforms = runs_on::posix,
       .posix_only_because = "runs as user nobody"},
      // Past 260 characters with the name; the folder itself stays below, for Wine to start in.
      {.what = "a long path",
       .setup = {.before = {{long_base + ".htm", k_page}}, .run = {.deep_parent = 210}},
       .expect = {.out = full_run(1),
                  .after = {{long_base + ".htm", k_page},
                            {long_base + ".txt", row(long_base + ".htm", k_image, "first")},
                            {"log.csv", log_file(long_base + ".htm,1,1\n")}}}},
  };
}

// --- Pages saved as one MHTML file ------------------------------------------------------------

// The transfer encodings, written here independently of the program's decoders: base64 in lines of
// 76 characters; quoted-printable with every byte beyond ASCII and "=" as =XX and soft line breaks
// before a line would pass 76 characters, CR LF kept.
std::string base64(const std::string& bytes) {
  static const char k_alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += k_alphabet[(group >> 18) & 63];
    out += k_alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? k_alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? k_alphabet[group & 63] : '=';
    if ((i / 3 + 1) % 19 == 0) out += "\r\n";
  }
  return out;
}

std::string quoted_printable(const std::string& bytes) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "\r\n";
      column = 0;
      ++i;
      continue;
    }
    char encoded[4] = {static_cast<char>(c), 0, 0, 0};
    if (c >= 0x80 || c == '=') std::snprintf(encoded, sizeof encoded, "=%02X", c);
    const std::size_t width = std::strlen(encoded);
    if (column + width > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += encoded;
    column += width;
  }
  return out;
}

const std::string k_delimiter = "------MultipartBoundary--Qx7----";

// An archive as Chromium writes it: folded headers, the HTML part first, in quoted-printable
// unless `html_part` is given whole (its headers, a blank line and its content), then its images
// in base64; `tail` ends it (the close delimiter unless told otherwise).
std::string blink_archive(const std::string& html_part, const std::string& images = "",
                          const std::string& tail = k_delimiter + "--\r\n") {
  return "From: <Saved by Blink>\r\nSnapshot-Content-Location: "
         "https://may.example/b/res/100.htm\r\n"
         "Subject: =?utf-8?Q?=E9=80=B1=E6=9C=AB?=\r\n =?utf-8?Q?=E3=81=AE?=\r\n"
         "Date: Sat, 8 Nov 2025 04:43:00 -0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
         k_delimiter.substr(2) + "\"\r\n\r\n\r\n" + k_delimiter + "\r\n" + html_part + "\r\n" +
         images + tail;
}

std::string blink_html_part(const std::string& html) {
  return "Content-Type: text/html\r\nContent-ID: <frame-0A@mhtml.blink>\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "Content-Location: https://may.example/b/res/100.htm\r\n\r\n" +
         quoted_printable(html);
}

std::string image_part(const std::string& jpeg) {
  return k_delimiter + "\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n" +
         "Content-Location: https://may.example/b/thumb/1718000000001s.jpg\r\n\r\n" + base64(jpeg) +
         "\r\n";
}

// A thread page of the old table layout, in UTF-8 and in Shift-JIS, and the bytes of a small
// "thumbnail".
const std::string k_thread_page_utf8 =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    "<title>週末の山歩き</title></head><body>\r\n<form action=\"futaba.php\" method=\"POST\">"
    "<a href=\"src/1718000000001.jpg\" target=\"_blank\"><img src=\"thumb/1718000000001s.jpg\" "
    "border=0 align=left width=250 height=188></a>\r\n無題 Name としあき 25/11/08(土)13:43:00 "
    "No.100\r\n<blockquote>今週末はどこの山に登る？<br>自分は高尾山</blockquote>\r\n"
    "<table border=0><tr><td class=rtd>No.101<blockquote>雨なら温泉</blockquote></td></tr>"
    "</table></form></body></html>\r\n";
const std::string k_thread_page = sjis(k_thread_page_utf8);
const std::string k_thread_line = sjis("今週末はどこの山に登る？");
const std::string k_thumbnail = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 14) +
                                std::string(300, '\x7F') + "\xFF\xD9";

// An archive in the older browser's style: CR LF, a Shift-JIS charset in the part's folded
// header, the HTML part in base64, a preamble and an X-MimeOLE header.
std::string older_browser_archive(const std::string& html) {
  const std::string boundary = "----=_NextPart_000_0000_01DC5078.2B7A4E60";
  return "From: <Saved by Windows Internet Explorer 8>\r\nSubject: =?shift_jis?B?j1SWlg==?=\r\n"
         "Date: Sat, 8 Nov 2025 13:43:00 +0900\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
         boundary +
         "\"\r\nX-MimeOLE: Produced By Microsoft MimeOLE V6.00.2900.5512\r\n\r\n"
         "This is a multi-part message in MIME format.\r\n\r\n--" +
         boundary +
         "\r\nContent-Type: text/html;\r\n\tcharset=\"shift_jis\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Location: http://may.example/b/res/100.htm\r\n\r\n" +
         base64(html) + "\r\n\r\n--" + boundary +
         "\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Location: http://may.example/b/thumb/1718000000001s.jpg\r\n\r\n" +
         base64(k_thumbnail) + "\r\n\r\n--" + boundary + "--\r\n";
}

// One run over `pages` (name and bytes), each with the row `line` and flags `flags` of its own;
// rows go by the name's base, so the names must differ in it.
struct mhtml_page {
  std::string name;
  std::string bytes;
  std::string image;
  std::string line;
  std::string flags;
};

e2e_case mhtml_run(const char* what, const std::vector<mhtml_page>& pages,
                   std::vector<entry> not_pages = {}) {
  std::vector<entry> before = std::move(not_pages);
  std::vector<entry> rows;
  std::string records;
  for (const mhtml_page& page : pages) {
    before.push_back({page.name, page.bytes});
    rows.push_back({page.name.substr(0, page.name.rfind('.')) + ".txt",
                    row(page.name, page.image, page.line)});
    records += page.name + "," + page.flags + "\n";
  }
  return {.what = what,
          .setup = {.before = before},
          .expect = {.out = full_run(static_cast<int>(pages.size())),
                     .after = plus(plus(before, rows), {{"log.csv", log_file(records)}})}};
}

// Listed in the program's order (the names' NTFS order), which is the log's.
std::vector<e2e_case> mhtml_pages() {
  const std::string blink = blink_archive(blink_html_part(k_thread_page), image_part(k_thumbnail));
  // Soft line breaks inside the image name's digits and inside the word BLOCKQUOTE, "=3D" in the
  // markup and in the first line.
  const std::string cut_words =
      "Content-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "<a href=3D\"src/171800=\r\n0000002.jpg\"><img src=3D\"thumb/1718000000002s.jpg\"></a>=\r\n"
      "<BLOCK=\r\nQUOTE>a=3Db c=3D=\r\n=3Dd<br>e</blockquote>";
  // The Chromium archive above, its bytes up to the middle of the first line: the encoding of a
  // prefix of the page is a prefix of the page's encoding.
  std::string cut = blink_archive(
      blink_html_part(k_thread_page.substr(0, k_thread_page.find(k_thread_line) + 22)), "", "");
  cut.resize(cut.size() - 2);
  const std::string utf8_page =
      "<html><head><meta charset=\"utf-8\"></head><body><a href=\"src/1718000000003.jpg\">x</a>"
      "<blockquote>ねこ♥が好き<br>です</blockquote></body></html>";
  const std::string plain_page = "<a href=\"src/1718000000004.jpg\"></a><blockquote>plain<br>";
  const std::string big_before =
      "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // Mail saved as .mht: the HTML part beside a text/plain one in a multipart/alternative.
  const std::string alternative = blink_archive(
      "Content-Type: multipart/alternative; boundary=\"=_alt\"\r\n\r\n--=_alt\r\n"
      "Content-Type: text/plain\r\n\r\nplain\r\n--=_alt\r\n" +
          blink_html_part(k_thread_page) + "\r\n--=_alt--",
      image_part(k_thumbnail));
  // The older browser's archive with a byte outside the base64 alphabet ending each line of its
  // page, and the same archive cut one character into the base64 group after the first comment.
  const std::string older = older_browser_archive(k_thread_page);
  const std::string page_base64 = base64(k_thread_page);
  const std::size_t base64_at = older.find(page_base64);
  std::string marked = page_base64;
  for (std::size_t at = marked.find("\r\n"); at != std::string::npos;
       at = marked.find("\r\n", at + 3)) {
    marked.insert(at, "!");
  }
  marked = older.substr(0, base64_at) + marked + older.substr(base64_at + page_base64.size());
  const std::size_t groups = (k_thread_page.find("</blockquote>") + 13 + 2) / 3;
  const std::string cut_in_group = older.substr(0, base64_at) +
                                   base64(k_thread_page.substr(0, groups * 3)) +
                                   base64(k_thread_page.substr(groups * 3, 3)).substr(0, 1);
  return {
      // The page and its save side by side: the same row and record, the links naming each file.
      mhtml_run("a page saved in Chromium's style gives the page's row",
                {{"thread.htm", k_thread_page, "1718000000001", k_thread_line, "1,1"},
                 {"thread_saved.mht", blink, "1718000000001", k_thread_line, "1,1"}}),
      mhtml_run("a page saved in the older browser's style gives the page's row",
                {{"thread.htm", k_thread_page, "1718000000001", k_thread_line, "1,1"},
                 {"thread_old.mht", older_browser_archive(k_thread_page), "1718000000001",
                  k_thread_line, "1,1"}}),
      mhtml_run("mht and mhtml in any letter case are pages",
                {{"a.mht", blink, "1718000000001", k_thread_line, "1,1"},
                 {"b.MHTML", blink, "1718000000001", k_thread_line, "1,1"},
                 {"c.Mht", blink, "1718000000001", k_thread_line, "1,1"}},
                {{"d.mht~", blink}, {"e.mhtx", blink}, {"f.mhtm", blink}}),
      mhtml_run("soft line breaks inside the image name and BLOCKQUOTE, and =3D",
                {{"cut.mht", blink_archive(cut_words), "1718000000002", "a=b c==d", "1,1"}}),
      mhtml_run("a UTF-8 page saved as MHTML",
                {{"utf8.mhtml", blink_archive(blink_html_part(utf8_page)), "1718000000003",
                  sjis("ねこ") + "&#9829;" + sjis("が好き"), "1,1"}}),
      // The whole file cut inside the first line: what there is of the page.
      mhtml_run("a truncated archive",
                {{"cut.mht", cut, "1718000000001", sjis("今週末はどこの山に登る"), "1,0"}}),
      mhtml_run("a boundary that never closes",
                {{"open.mht", blink_archive(blink_html_part(k_thread_page), "", ""),
                  "1718000000001", k_thread_line, "1,1"}}),
      mhtml_run("an HTML part in base64 with a UTF-8 charset in its header",
                {{"b64.mht",
                  blink_archive("Content-Type: text/html; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                base64("<blockquote>ねこ<br>")),
                  "", sjis("ねこ"), "0,1"}}),
      // Scanned as a page without anchors would be: the bytes as they stand.
      mhtml_run(
          "an archive without an HTML part is scanned as its bytes",
          {{"none.mht",
            blink_archive("Content-Type: text/plain\r\n\r\n" + plain_page, image_part(k_thumbnail)),
            "1718000000004", "plain", "1,1"}}),
      mhtml_run("an .mht that is not MIME is scanned as its bytes",
                {{"plain.mht", plain_page, "1718000000004", "plain", "1,1"}}),
      // Padding first: no base64; bytes outside the alphabet would not be enough, being ignored.
      mhtml_run("an HTML part that does not decode is scanned as its bytes",
                {{"bad.mht",
                  blink_archive("Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n"
                                "\r\n=" +
                                plain_page),
                  "1718000000004", "plain", "1,1"}}),
      mhtml_run("an HTML part inside a multipart/alternative gives the page's row",
                {{"mail.mht", alternative, "1718000000001", k_thread_line, "1,1"}}),
      mhtml_run("bytes outside the base64 alphabet are ignored",
                {{"marked.mht", marked, "1718000000001", k_thread_line, "1,1"}}),
      mhtml_run("an archive cut one character into a base64 group",
                {{"cut.mht", cut_in_group, "1718000000001", k_thread_line, "1,1"}}),
      // The HTML part's Content-Type is cut short: it is text/plain, and no part is the page.
      mhtml_run("a Content-Type cut by the file's end is no HTML part",
                {{"cut.mht",
                  blink_archive("Content-Type: text/plain\r\n\r\n" + plain_page,
                                k_delimiter + "\r\nContent-Type: text/html; ch", ""),
                  "1718000000004", "plain", "1,1"}}),
      [&] {
        // Eight megabytes of image before the HTML part, made only when the case runs.
        e2e_case c = mhtml_run("a large image part before the HTML part",
                               {{"big.mht", "", "1718000000001", k_thread_line, "1,1"}});
        c.complete = [](e2e_case& run) {
          const std::string archive =
              blink_archive("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                base64(std::string(std::size_t{6} << 20, '\x5A')) + "\r\n" +
                                k_delimiter + "\r\n" + blink_html_part(k_thread_page),
                            image_part(k_thumbnail));
          for (std::vector<entry>* folder : {&run.setup.before, &run.expect.after}) {
            for (entry& e : *folder) {
              if (e.name == "big.mht") e.content = archive;
            }
          }
        };
        return c;
      }(),
  };
}

// The one-file saves of tests/one_file_saves.h give the page's row, as its .htm does: the board
// extension's self-contained page (UTF-8, its images in templates after the posts, its <img src>
// empty or naming its template) and the older saver's MHT (8bit Shift-JIS, an ISO-2022-JP
// Subject, a charset in its part or none).
e2e_case one_file_savers() {
  const std::vector<shown_image> images = {{"thumb/1718000000001s.jpg", k_thumbnail}};
  const std::vector<std::string> subject = {iconv_text("週末の山歩き", "ISO-2022-JP", "UTF-8") +
                                            "\x1B(B"};
  const std::vector<archive_file> files = {
      {"image/jpeg", "http://may.example/b/thumb/1718000000001s.jpg", k_thumbnail}};
  const auto archive = [&](const std::string& charset) {
    return eight_bit_archive(k_thread_page, "http://may.example/b/res/100.htm", charset, subject,
                             files);
  };
  return mhtml_run(
      "pages the one-file savers write give the page's row",
      {{"thread.htm", k_thread_page, "1718000000001", k_thread_line, "1,1"},
       {"thread_by_id.html",
        template_embedded_page(k_thread_page_utf8, images, template_reference::src_by_id),
        "1718000000001", k_thread_line, "1,1"},
       {"thread_empty.html",
        template_embedded_page(k_thread_page_utf8, images, template_reference::empty_src),
        "1718000000001", k_thread_line, "1,1"},
       {"thread_none.mht", archive(""), "1718000000001", k_thread_line, "1,1"},
       {"thread_sjis.mht", archive("shift_jis"), "1718000000001", k_thread_line, "1,1"}});
}

std::vector<e2e_case> make_cases() {
  std::vector<e2e_case> cases = {
      {.what = "normal run over two pages",
       .setup = {.before = {{"a.htm", k_page},
                            {"b.htm", "<p>no image here</p><BLOCKQUOTE>only line"}}},
       .expect = {.out = full_run(2),
                  .after = {{"a.htm", k_page},
                            {"b.htm", "<p>no image here</p><BLOCKQUOTE>only line"},
                            {"a.txt", row("a.htm", k_image, "first")},
                            {"b.txt", row("b.htm", "", "only line")},
                            {"log.csv", log_file("a.htm,1,1\nb.htm,0,0\n")}}}},
      {.what = "answer yes",
       .setup = {.before = k_one_page, .input = "yes\n\n"},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      {.what = "answer upper-case Y",
       .setup = {.before = k_one_page, .input = "Y\n\n"},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      {.what = "answer N",
       .setup = {.before = k_one_page, .input = "N\n"},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      {.what = "answer with a space before y",
       .setup = {.before = k_one_page, .input = " y\n"},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      {.what = "answer empty line",
       .setup = {.before = k_one_page, .input = "\n"},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      {.what = "end of input at the prompt",
       .setup = {.before = k_one_page, .input = "", .run = {.close_input = true}},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      {.what = "end of input at the closing wait",
       .setup = {.before = k_one_page, .input = "y\n", .run = {.close_input = true}},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      // A line that starts with a zero byte gives no answer, so the prompt comes again.
      {.what = "zero byte answer asks again",
       .setup = {.before = k_one_page, .input = std::string("\0\n", 2) + "y\n\n"},
       .expect = {.out = k_intro + k_prompt + k_started.substr(k_intro.size()) +
                         summary(1, "log.csv") + k_closing,
                  .after = k_one_page_done}},
      // A line that gives no answer and goes on past the 11 bytes is nothing anyone typed: the
      // dialogue ends as at end of input, although a Yes follows.
      {.what = "zero byte answer past 11 bytes ends the dialogue",
       .setup = {.before = k_one_page, .input = std::string(11, '\0') + "y\n\n"},
       .expect = {.out = k_intro + k_prompt, .after = k_one_page}},
      // The answer takes 11 bytes; the rest of the line is what the closing wait reads, so the
      // run ends although no further line ever comes (the input stays open).
      {.what = "answer line over 11 bytes",
       .setup = {.before = k_one_page, .input = "yes, please go on\n"},
       .expect = {.out = full_run(1), .after = k_one_page_done}},
      {.what = "no pages",
       .setup = {.before = {{"notes.txt", "x"}}},
       .expect = {.out = k_started + k_no_pages + k_closing, .after = {{"notes.txt", "x"}}}},
      {.what = "log.csv and log_0001.csv present",
       .setup = {.before = plus(k_one_page, {{"log.csv", "old"}, {"log_0001.csv", "older"}})},
       .expect = {.out = full_run(1, "log_0002.csv"),
                  .after = plus(k_one_page, {{"log.csv", "old"},
                                             {"log_0001.csv", "older"},
                                             {"a.txt", row("a.htm", k_image, "first")},
                                             {"log_0002.csv", log_file("a.htm,1,1\n")}})}},
      {.what = "LOG.CSV in other case is taken",
       .setup = {.before = plus(k_one_page, {{"LOG.CSV", "old"}})},
       .expect = {.out = full_run(1, "log_0001.csv"),
                  .after = plus(k_one_page, {{"LOG.CSV", "old"},
                                             {"a.txt", row("a.htm", k_image, "first")},
                                             {"log_0001.csv", log_file("a.htm,1,1\n")}})}},
      {.what = "an empty page",
       .setup = {.before = {{"e.htm", ""}}},
       .expect = {.out = full_run(1),
                  .after = {{"e.htm", ""},
                            {"e.txt", row("e.htm", "", "")},
                            {"log.csv", log_file("e.htm,0,0\n")}}}},
      {.what = "a.b.htm keeps its inner dot",
       .setup = {.before = {{"a.b.htm", k_page}, {"a.b.txt", "taken"}}},
       .expect = {.out = full_run(1),
                  .after = {{"a.b.htm", k_page},
                            {"a.b.txt", "taken"},
                            {"a.b_0001.txt", row("a.b.htm", k_image, "first")},
                            {"log.csv", log_file("a.b.htm,1,1\n")}}}},
      {.what = "a page named .htm",
       .setup = {.before = {{".htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{".htm", k_page},
                            {".txt", row(".htm", k_image, "first")},
                            {"log.csv", log_file(".htm,1,1\n")}}}},
      {.what = "upper-case extension is a page",
       .setup = {.before = {{"UP.HTM", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"UP.HTM", k_page},
                            {"UP.txt", row("UP.HTM", k_image, "first")},
                            {"log.csv", log_file("UP.HTM,1,1\n")}}}},
      // Stops at the directory, after the pages before it; nothing of it reaches the log.
      {.what = "a directory named like a page",
       .setup = {.before = {{"a.htm", k_page}, {"x.htm", k_dir}}},
       .expect = {.out = k_started + k_page_not_found,
                  .status = 1,
                  .after = {{"a.htm", k_page},
                            {"x.htm", k_dir},
                            {"a.txt", row("a.htm", k_image, "first")},
                            {"log.csv", log_file("a.htm,1,1\n")}}}},
      {.what = "a comma in the name is quoted in the log",
       .setup = {.before = {{"a,b.htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"a,b.htm", k_page},
                            {"a,b.txt", row("a,b.htm", k_image, "first")},
                            {"log.csv", log_file("\"a,b.htm\",1,1\n")}}}},
      {.what = "markup and URL delimiters in the name are escaped in the links",
       .setup = {.before = {{"Q&A #1 100%.htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"Q&A #1 100%.htm", k_page},
                            {"Q&A #1 100%.txt", row("Q&amp;A %231 100%25.htm", k_image, "first")},
                            {"log.csv", log_file("Q&A #1 100%.htm,1,1\n")}}}},
      // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is a backslash to a naive reader.
      {.what = "a Japanese name is written in Shift-JIS",
       .setup = {.before = {{"ソース.htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"ソース.htm", k_page},
                            {"ソース.txt", row(sjis("ソース.htm"), k_image, "first")},
                            {"log.csv", log_file(sjis("ソース.htm") + ",1,1\n")}}}},
      {.what = "Shift-JIS page text is copied into the row",
       .setup = {.before = {{"j.htm", sjis("<blockquote>\r\nこんにちは、\r\n表示<br>")}}},
       .expect = {.out = full_run(1),
                  .after = {{"j.htm", sjis("<blockquote>\r\nこんにちは、\r\n表示<br>")},
                            {"j.txt", row("j.htm", "", sjis("こんにちは、表示"))},
                            {"log.csv", log_file("j.htm,0,1\n")}}}},

      // --- Cases that rely on one platform's names or limits ---
      {.what = "a double quote in the name",
       .setup = {.before = {{"say \"hi\".htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"say \"hi\".htm", k_page},
                            {"say \"hi\".txt", row("say &quot;hi&quot;.htm", k_image, "first")},
                            {"log.csv", log_file("\"say \"\"hi\"\".htm\",1,1\n")}}},
       .platforms = runs_on::posix},
      {.what = "a question mark in the name",
       .setup = {.before = {{"why?.htm", k_page}}},
       .expect = {.out = full_run(1),
                  .after = {{"why?.htm", k_page},
                            {"why?.txt", row("why%3F.htm", k_image, "first")},
                            {"log.csv", log_file("why?.htm,1,1\n")}}},
       .platforms = runs_on::posix},
      // Both names take part; the row file created for the first makes the second's taken.
      {.what = "FOO.HTM and foo.htm",
       .setup = {.before = {{"FOO.HTM", k_page}, {"foo.htm", "<blockquote>second page<br>"}}},
       .expect = {.out = full_run(2),
                  .after = {{"FOO.HTM", k_page},
                            {"foo.htm", "<blockquote>second page<br>"},
                            {"FOO.txt", row("FOO.HTM", k_image, "first")},
                            {"foo_0001.txt", row("foo.htm", "", "second page")},
                            {"log.csv", log_file("FOO.HTM,1,1\nfoo.htm,0,1\n")}}},
       .platforms = runs_on::posix},
      // Counted in bytes: a cut between the bytes of a character would leave a name that is not
      // UTF-8. Wine keeps the names as UTF-8 on a file system that counts bytes, where the .exe,
      // which counts UTF-16 units as NTFS does, would find the number's name too long.
      {.what = "a long UTF-8 name loses whole characters for its number",
       .setup = {.before = {{k_long_utf8_base + ".htm", k_page},
                            {k_long_utf8_base + ".txt", "taken"}}},
       .expect = {.out = full_run(1),
                  .after = {{k_long_utf8_base + ".htm", k_page},
                            {k_long_utf8_base + ".txt", "taken"},
                            {k_long_utf8_base.substr(0, 245) + "_0001.txt",
                             row(sjis(k_long_utf8_base) + ".htm", k_image, "first")},
                            {"log.csv", log_file(sjis(k_long_utf8_base) + ".htm,1,1\n")}}},
       .platforms = runs_on::posix,
       .posix_only_because = "Wine keeps names on a file system that counts bytes"},
      {.what = "a row that cannot be written stops the run",
       .setup = {.before = {{"a.htm", "<blockquote>" + std::string(100, 'w') + "<br>"},
                            {"b.htm", k_page}},
                 .run = {.file_size_limit = 200}},
       .expect = {.out = k_started + k_row_failed,
                  .status = 1,
                  .after = {{"a.htm", "<blockquote>" + std::string(100, 'w') + "<br>"},
                            {"b.htm", k_page},
                            {"log.csv", k_log_header + "a.htm"}}},
       .platforms = runs_on::posix},
      // The log reaches 200 bytes inside the 13th name, which is cut back off before the page is
      // read; at 207 bytes the 13th name fits and its flags do not.
      {.what = "a log that cannot take a name stops the run",
       .setup = {.before = empty_pages(13), .run = {.file_size_limit = 200}},
       .expect = {.out = k_started + k_log_failed,
                  .status = 1,
                  .after = plus(plus(empty_pages(13), empty_rows(12)),
                                {{"log.csv", log_file(empty_records(12))}})},
       .platforms = runs_on::posix},
      {.what = "a log that cannot take the flags keeps the whole name",
       .setup = {.before = empty_pages(13), .run = {.file_size_limit = 207}},
       .expect = {.out = k_started + k_log_failed,
                  .status = 1,
                  .after = plus(plus(empty_pages(13), empty_rows(13)),
                                {{"log.csv", log_file(empty_records(12)) + "p13.htm"}})},
       .platforms = runs_on::posix},
      {.what = "a page too large to allocate",
       .setup = {.before = {{"a.htm", k_page}},
                 .sparse_page_size = std::uint64_t{3} << 30,
                 .run = {.address_space_limit = std::uint64_t{1} << 30}},
       .expect = {.out = k_started,
                  .err = "malloc error (3).\r\n",
                  .status = 253,
                  .after = {{"a.htm", k_page},
                            {"a.txt", row("a.htm", k_image, "first")},
                            {"log.csv", log_file("a.htm,1,1\n") + "big.htm"}}},
       .platforms = runs_on::posix},
  };

  // Name collisions: the row file takes the first free name of foo.txt, foo_0001.txt, ...
  const struct {
    const char* what;
    std::vector<entry> taken;
    const char* row_name;
  } collisions[] = {
      {"collision with foo.txt", {{"foo.txt", "mine"}}, "foo_0001.txt"},
      {"collision with foo.txt and foo_0001.txt",
       {{"foo.txt", "mine"}, {"foo_0001.txt", "mine too"}},
       "foo_0002.txt"},
      {"collision with a directory foo.txt", {{"foo.txt", k_dir}}, "foo_0001.txt"},
      {"collision with FOO.TXT", {{"FOO.TXT", "mine"}}, "foo_0001.txt"},
  };
  for (const auto& c : collisions) {
    const std::vector<entry> before = plus({{"foo.htm", k_page}}, c.taken);
    cases.push_back(
        {.what = c.what,
         .setup = {.before = before},
         .expect = {.out = full_run(1),
                    .after = plus(before, {{c.row_name, row("foo.htm", k_image, "first")},
                                           {"log.csv", log_file("foo.htm,1,1\n")}})}});
  }
  // A page's name of 255 bytes, the longest there is, run again: the row name's base loses bytes
  // from its end until the number fits (the .exe counts UTF-16 units, the same here).
  const std::string long_page = k_long_base + ".htm";
  const struct {
    const char* what;
    std::vector<entry> taken;
    std::string row_name;
  } long_names[] = {
      {"a 255-byte name run again",
       {{k_long_base + ".txt", "first run"}},
       std::string(246, 'n') + "_0001.txt"},
      {"a 255-byte name run a third time",
       {{k_long_base + ".txt", "first run"}, {std::string(246, 'n') + "_0001.txt", "second run"}},
       std::string(246, 'n') + "_0002.txt"},
  };
  for (const auto& c : long_names) {
    const std::vector<entry> before = plus({{long_page, k_page}}, c.taken);
    cases.push_back(
        {.what = c.what,
         .setup = {.before = before},
         .expect = {.out = full_run(1),
                    .after = plus(before, {{c.row_name, row(long_page, k_image, "first")},
                                           {"log.csv", log_file(long_page + ",1,1\n")}})}});
  }
  // The stored name in lower case and the page's in upper case, the other way round from above.
  cases.push_back({.what = "Z.htm with z.txt there",
                   .setup = {.before = {{"Z.htm", k_page}, {"z.txt", "mine"}}},
                   .expect = {.out = full_run(1),
                              .after = {{"Z.htm", k_page},
                                        {"z.txt", "mine"},
                                        {"Z_0001.txt", row("Z.htm", k_image, "first")},
                                        {"log.csv", log_file("Z.htm,1,1\n")}}}});
  // A page's name is the thread's title: in the log, which a spreadsheet opens, a name that
  // begins like a formula gets a single quote before it.
  const std::vector<entry> formulas = {
      {"=1+1.htm", k_page}, {"+a.htm", k_page}, {"-b.htm", k_page}, {"@c.htm", k_page}};
  cases.push_back(
      {.what = "names that begin like formulas",
       .setup = {.before = formulas},
       .expect = {
           .out = full_run(4),
           .after = plus(formulas, {{"=1+1.txt", row("=1+1.htm", k_image, "first")},
                                    {"+a.txt", row("+a.htm", k_image, "first")},
                                    {"-b.txt", row("-b.htm", k_image, "first")},
                                    {"@c.txt", row("@c.htm", k_image, "first")},
                                    {"log.csv", log_file("'+a.htm,1,1\n'-b.htm,1,1\n"
                                                         "'=1+1.htm,1,1\n'@c.htm,1,1\n")}})}});
  for (e2e_case& c : names_and_pages()) cases.push_back(std::move(c));
  for (e2e_case& c : mhtml_pages()) cases.push_back(std::move(c));
  cases.push_back(one_file_savers());
  return cases;
}

MORIVANE_E2E_CASES(cases, make_cases());

// In the child forkpty made: the terminal in raw mode when `raw` says so, the folder, the locale,
// and the program itself, without a launcher.
[[noreturn]] void exec_on_terminal(const char* folder, const char* locale, bool raw) {
  if (raw) {
    termios mode{};
    tcgetattr(0, &mode);
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
  }
  if (chdir(folder) != 0) child_fail("chdir");
  if (setenv("LC_ALL", locale, 1) != 0) child_fail("setenv");
  restore_default_signals();
  execl(g_program.c_str(), g_program.c_str(), static_cast<char*>(nullptr));
  child_fail("execl");
}

// On a terminal the program's output is unbuffered: the explanation and the prompt, which has no
// line end, must be on the screen before the program waits for the answer. The terminal is put in
// raw mode so that it passes the program's bytes unchanged and echoes nothing. What the terminal
// shows depends on the locale's codeset, so each case sets the locale itself: one whose codeset
// cannot show Japanese gets the Shift-JIS bytes unchanged (a UTF-8 terminal, which gets UTF-8, is
// tests/terminal's, read off the screen of a real one).
struct terminal_case {
  const char* locale;  // LC_ALL in the program's environment
  std::string shown;   // the explanation and the prompt as the terminal receives them
};

class terminal : public testing::TestWithParam<terminal_case> {};

void PrintTo(const terminal_case& c, std::ostream* out) { *out << c.locale; }

TEST_P(terminal, prompt_is_shown_before_the_answer_is_read) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  if (g_emulated) GTEST_SKIP() << "starts the program itself, without qemu-user";
  const terminal_case& c = GetParam();

  char pattern[] = "/tmp/morivane-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) exec_on_terminal(pattern, c.locale, true);

  // Reads until the output ends with `until`, the terminal closes, or ten seconds pass.
  std::string shown;
  const auto read_until = [&](const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           (until.empty() || shown.size() < until.size() ||
            shown.compare(shown.size() - until.size(), until.size(), until) != 0)) {
      pollfd fd{terminal, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) return;  // EIO once the program has ended
      shown.append(buffer, static_cast<std::size_t>(n));
    }
  };

  read_until(c.shown);
  EXPECT_EQ(visible(shown), visible(c.shown)) << "before any input was given";
  ASSERT_EQ(write(terminal, "n\n", 2), 2);
  read_until("");
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(terminal);
  EXPECT_EQ(visible(shown), visible(c.shown));
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  fs::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    locales, terminal,
    // A UTF-8 terminal is tests/terminal's, which reads the screen of a real one.
    testing::Values(terminal_case{"C", k_intro + k_prompt},
                    // setlocale fails, and the program stays in the C locale
                    terminal_case{"xx_XX.UTF-8", k_intro + k_prompt}),
    [](const testing::TestParamInfo<terminal_case>& info) { return case_name(info.param.locale); });

// Standard output piped while standard error (and input) is a UTF-8 terminal: the choice to convert
// is made for each stream on its own, so the pipe still gets Shift-JIS.
TEST(streams, piped_output_beside_a_utf8_terminal_stays_shift_jis) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  if (g_emulated) GTEST_SKIP() << "starts the program itself, without qemu-user";
  char pattern[] = "/tmp/morivane-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  int output[2];
  ASSERT_TRUE(make_pipe(output));
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(output[1], 1);
    exec_on_terminal(pattern, "C.UTF-8", false);
  }
  close(output[1]);
  ASSERT_EQ(write(terminal, "n\n", 2), 2);
  std::string piped;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
    piped.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(terminal);
  fs::remove_all(pattern);
  EXPECT_EQ(visible(piped), visible(k_intro + k_prompt));
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
}

// Standard input that never ends and never brings a line end: /dev/zero, every read of which is
// a line of zero bytes that gives no answer. The dialogue ends as at end of input, after one
// prompt; a program that asks again fills its output without end, and is stopped after a few
// times what it should print.
TEST(input, endless_zero_bytes_end_the_dialogue) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  const std::string expected_out = k_intro + k_prompt;
  scratch folder;
  for (const entry& e : k_one_page) make_entry(folder.work / e.name, e.content);
  const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zeros, 0);
  int output[2];
  int error[2];
  ASSERT_TRUE(make_pipe(output) && make_pipe(error));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) exec_program({}, folder.work, command_line({}, {}), zeros, output[1], error[1]);
  close(zeros);
  close(output[1]);
  close(error[1]);

  const std::size_t enough = 4 * expected_out.size();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(g_windows ? 240 : 120);
  std::string out;
  std::string err;
  pollfd fds[2] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && out.size() <= enough &&
         std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 50) > 0) read_ready(fds, sinks);
  }
  const bool ended = fds[0].fd < 0 && fds[1].fd < 0;
  if (!ended) kill(pid, SIGKILL);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  EXPECT_TRUE(ended) << "still running after " << out.size() << " bytes of output";
  EXPECT_EQ(visible(out.substr(0, enough)), visible(expected_out));
  EXPECT_EQ(visible(err), "");
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  expect_folder(folder.work, k_one_page);
}

// --- The progress line, on a terminal --------------------------------------------------------

struct terminal_run {
  std::string shown;     // every byte the terminal received
  double seconds = 0;    // from the answer to the closing text
  int wait_status = -1;  // as waitpid gives it
};

// Runs the program in `folder` on a terminal (raw, locale C: the Shift-JIS bytes as they are),
// answers y, calls `meanwhile` with the program's process every millisecond or so until the
// closing text is shown, and then presses Enter.
terminal_run run_on_terminal(const fs::path& folder, const std::function<void(pid_t)>& meanwhile) {
  terminal_run run;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty";
    return run;
  }
  if (pid == 0) exec_on_terminal(folder.c_str(), "C", true);
  // Reads until what was shown ends with `until` (any output when empty: until the end), or the
  // terminal closes, or two minutes pass.
  const auto read_until = [&](const std::string& until, bool call_meanwhile) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline &&
           (until.empty() || !run.shown.ends_with(until))) {
      if (call_meanwhile && meanwhile) meanwhile(pid);
      pollfd fd{terminal, POLLIN, 0};
      if (poll(&fd, 1, 1) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) return;  // EIO once the program has ended
      run.shown.append(buffer, static_cast<std::size_t>(n));
    }
  };
  read_until(k_intro + k_prompt, false);
  const auto answered = std::chrono::steady_clock::now();
  if (write(terminal, "y\n", 2) != 2) ADD_FAILURE() << "write to the terminal";
  read_until(k_closing, true);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - answered).count();
  if (write(terminal, "\n", 1) != 1) ADD_FAILURE() << "write to the terminal";
  read_until("", false);
  waitpid(pid, &run.wait_status, 0);
  close(terminal);
  return run;
}

// How many times the progress line was written.
std::size_t progress_lines(const std::string& shown) {
  const std::string start = "\r" + sjis("　処理中… ");
  std::size_t count = 0;
  for (std::size_t at = shown.find(start); at != std::string::npos;
       at = shown.find(start, at + 1)) {
    ++count;
  }
  return count;
}

// A run that is over within a second shows no progress: the screen gets the bytes a pipe gets.
TEST(progress, a_short_run_on_a_terminal_shows_none) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  if (g_emulated) GTEST_SKIP() << "starts the program itself, without qemu-user";
  scratch folder;
  for (const entry& e : k_one_page) make_entry(folder.work / e.name, e.content);
  const terminal_run run = run_on_terminal(folder.work, {});
  EXPECT_EQ(visible(run.shown), visible(full_run(1)));
  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0);
  expect_folder(folder.work, k_one_page_done);
}

// A long run renews its line at most ten times a second, whatever the pace of its pages. The run
// is made long by stopping the program for more than a second once its first row is written;
// thousands of empty pages follow, each a chance to write the line again.
TEST(progress, a_long_run_renews_its_line_at_most_ten_times_a_second) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  if (g_windows) GTEST_SKIP() << "the Windows console under Wine is tested in tests/terminal";
  if (g_emulated) GTEST_SKIP() << "starts the program itself, without qemu-user";
  constexpr int k_pages = 20000;
  scratch folder;
  for (int i = 1; i <= k_pages; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%05d.htm", i);
    write_file(folder.work / name, "");
  }
  bool paused = false;
  std::size_t rows_at_pause = 0;
  const terminal_run run = run_on_terminal(folder.work, [&](pid_t pid) {
    if (paused || !fs::exists(folder.work / "p00001.txt")) return;
    kill(pid, SIGSTOP);
    for (const auto& e : fs::directory_iterator(folder.work)) {
      rows_at_pause += e.path().extension() == ".txt" ? 1 : 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(pid, SIGCONT);
    paused = true;
  });
  ASSERT_TRUE(paused) << "the run never wrote its first row";
  ASSERT_LT(rows_at_pause, std::size_t{k_pages / 2}) << "the pause came too late to tell";
  const std::size_t lines = progress_lines(run.shown);
  EXPECT_LE(static_cast<double>(lines), 10 * (run.seconds + 1)) << "in " << run.seconds << " s";
  ASSERT_GE(lines, 1U) << "the run lasted more than a second and showed no progress";
  // Between the answer and the summary only the line, each time anew, and at the end as many
  // spaces as its last one had bytes: the summary then reads as on a pipe.
  const std::string end = summary(k_pages, "log.csv") + k_closing;
  ASSERT_TRUE(run.shown.starts_with(k_started) && run.shown.ends_with(end)) << visible(run.shown);
  const std::string shown =
      run.shown.substr(k_started.size(), run.shown.size() - k_started.size() - end.size());
  const std::size_t erase_at = shown.rfind('\r', shown.size() - 2);
  const std::size_t line_at = erase_at == 0 ? std::string::npos : shown.rfind('\r', erase_at - 1);
  ASSERT_TRUE(shown.ends_with("\r") && line_at != std::string::npos) << visible(shown);
  const std::string line = shown.substr(line_at + 1, erase_at - line_at - 1);
  EXPECT_TRUE(line.starts_with(sjis("　処理中… "))) << visible(line);
  EXPECT_EQ(visible(shown.substr(erase_at)), visible("\r" + std::string(line.size(), ' ') + "\r"));
  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0);
}

}  // namespace
