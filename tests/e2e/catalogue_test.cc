// End-to-end tests of the catalogue program, morivane-catalogue, with the same harness as the
// tool's: each case is a folder that holds htm/ (and perhaps cat/, head.htm, an old catalogue.htm),
// the program runs there, and every byte it printed and every entry of the folder afterwards, in
// htm/ and cat/ too, is compared.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "case_name.h"
#include "catalogue/placeholder_jpeg.h"
#include "harness.h"
#include "one_file_saves.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

// The kit's head.htm and tail.htm are the program's own head and tail, byte for byte: a folder
// without them gets exactly these.
// The page's head is the kit's with the run's nonce first in its policy's script-src.
const std::string k_kit_head = read_file(fs::path(MORIVANE_SOURCE_DIR) / "docs/catalogue/head.htm");
const std::string k_head = [] {
  const std::string directive = "script-src ";
  std::string head = k_kit_head;
  const std::size_t at = head.find(directive);
  if (at != std::string::npos) head.insert(at + directive.size(), "'nonce-" + k_nonce_mark + "' ");
  return head;
}();
const std::string k_tail = read_file(fs::path(MORIVANE_SOURCE_DIR) / "docs/catalogue/tail.htm");
const std::string k_placeholder(reinterpret_cast<const char*>(k_placeholder_jpeg),
                                sizeof k_placeholder_jpeg);

const std::string k_intro = text(
    "\n　　/// Morivane カタログ作成 ///\n\n"
    "　htm フォルダに保存したページ（と行ファイル・サムネイル）から catalogue.htm "
    "を作成します。\n\n");
// The system's reason, on the line after a stop's message, the same on both builds: a folder in a
// file's place is access denied on POSIX too, as Windows refuses it.
const std::string k_disk_full = text("　ディスクの空き容量が足りません。\n");
const std::string k_access_denied = text("　アクセスが拒否されました。\n");
const std::string k_written = text("　catalogue.htm を作成しました。\n") + k_closing;

// A thumbnail as the board serves it: what makes it a JPEG is its first three bytes.
std::string jpeg(const std::string& tag) { return "\xFF\xD8\xFF\xE0" + tag + "\xFF\xD9"; }

const std::string k_new = "1718000000003";
const std::string k_mid = "1718000000002";
const std::string k_old = "1718000000001";

// When every page of a case was saved, unless the case says otherwise: 25/11/08 in Japan time.
constexpr std::int64_t k_saved_seconds = 1762577000;
const std::string k_saved = "1762577000000";

struct counts {
  int rows = 0;      // from row files
  int made = 0;      // from pages without one
  int threads = -1;  // the entries, where saves share them; otherwise one a save
  int added = 0;
  int there = 0;
  std::vector<std::string> missing{};  // the pages, as UTF-8
  int older = 0;
  int stale = 0;
  int not_rows = 0;
  int unreadable = 0;
};

std::string report(const counts& c) {
  std::string out = "　" + std::to_string(c.threads >= 0 ? c.threads : c.rows + c.made) +
                    "件のスレをカタログに載せました（保存" + std::to_string(c.rows + c.made) +
                    "件：行ファイルから" + std::to_string(c.rows) + "件、ページから" +
                    std::to_string(c.made) + "件）。\n";
  if (c.older > 0) {
    out += "　同じページの古い行ファイル" + std::to_string(c.older) +
           "個は使わず、新しいほうを使いました。\n";
  }
  if (c.stale > 0) {
    out += "　htm フォルダにページがない行ファイル" + std::to_string(c.stale) +
           "個はカタログに載せませんでした。\n";
  }
  if (c.not_rows > 0) {
    out += "　行ファイルではない .txt ファイル" + std::to_string(c.not_rows) +
           "個はそのままにしました。\n";
  }
  if (c.unreadable > 0) {
    out += "　読み込めなかったページ" + std::to_string(c.unreadable) +
           "個はカタログに載せませんでした。\n";
  }
  out += "　サムネイル：追加 " + std::to_string(c.added) + "枚、既存 " + std::to_string(c.there) +
         "枚、見つからず " + std::to_string(c.missing.size()) + "枚\n";
  if (!c.missing.empty() && c.missing.size() <= 20) {
    out += "　サムネイルが見つからなかったページ（代わりに c.jpg を表示します）：\n";
    for (const std::string& page : c.missing) out += "　　" + page + "\n";
  }
  return k_intro + text(out);
}

std::string success(const counts& c) { return report(c) + k_written; }

// The board's clock (Japan time) at the images' times the cases use, by their seconds.
std::string posted_text(const std::string& image) {
  static const std::map<std::string, std::string> k_times = {
      {"1000000000", "01/09/09(日) 10:46"}, {"1718000000", "24/06/10(月) 15:13"},
      {"1718000123", "24/06/10(月) 15:15"}, {"1199145600", "08/01/01(火) 09:00"},
      {"1762577000", "25/11/08(土) 13:43"}, {"1262304000", "10/01/01(金) 09:00"}};
  return k_times.at(image.substr(0, 10));
}

// What an entry shows beside its row.
struct shown {
  bool placeholder = false;  // cat/c.jpg in place of the thumbnail
  std::string replies{};
  std::string board{};  // as it stands in the markup, escaped
  std::string thread{};
  bool video = false;
  std::string saved = k_saved;  // data-saved, empty when unknown
  std::string saved_text = "25/11/08";
  std::string board_name{};   // UTF-8, as it stands in the markup
  std::string state{};        // data-state: expiring, full, gone
  std::string expires{};      // data-expires
  std::string deleted = "0";  // data-deleted, empty when the page was not read whole
  std::string saves = "1";    // data-saves
  std::string saves_list{};   // the list of the thread's saves, where it has more than one
};

// The same facts of another thread.
shown thread_facts(shown facts, const std::string& thread) {
  facts.thread = thread;
  return facts;
}

// The state's mark in the facts' cell.
std::string state_text(const shown& s) {
  if (s.state == "expiring")
    return s.expires.empty() ? "もうすぐ消えます" : s.expires + "頃消えます";
  if (s.state == "full") return "レス上限";
  if (s.state == "gone") return "消えたスレ";
  return "";
}

// The entry of the row `r` (a row file's bytes, or the row made from its page): the row taken
// apart where an entry adds to it, and put together again with the entry's attributes in its <tr>,
// the thumbnail loaded lazily (the placeholder, cat/c.jpg, without the image name) and the facts'
// cell at its end. A row without those places gives a text that no catalogue holds, so its case
// fails.
std::string entry_of(const std::string& r, const shown& s = {}) {
  const std::string row_start = "<tr";
  const std::string thumbnail_start = "<img src=\"./cat/";
  const std::string thumbnail_rest = "c.jpg\" border=0";  // after the image name, before the ">"
  const std::string row_end = "</tr>\r\n";
  const std::size_t thumbnail_at = r.find(thumbnail_start);
  const std::size_t image_at =
      thumbnail_at == std::string::npos ? std::string::npos : thumbnail_at + thumbnail_start.size();
  const std::size_t rest_at =
      image_at == std::string::npos ? std::string::npos : r.find(thumbnail_rest, image_at);
  if (!r.starts_with(row_start) || !r.ends_with(row_end) || rest_at == std::string::npos) {
    return "<not a row: " + r + ">";
  }
  const std::size_t after_thumbnail = rest_at + thumbnail_rest.size();
  const std::string image = r.substr(image_at, rest_at - image_at);

  std::vector<std::string> spans;
  if (!image.empty()) spans.push_back("<span class=\"posted\">" + posted_text(image) + "</span>");
  if (!s.state.empty()) spans.push_back("<span class=\"state\">" + state_text(s) + "</span>");
  if (!s.board_name.empty()) {
    spans.push_back("<span class=\"board-name\">" + s.board_name + "</span>");
  }
  if (!s.board.empty()) spans.push_back("<span class=\"board\">" + s.board + "</span>");
  if (!s.thread.empty()) spans.push_back("<span class=\"thread\">No." + s.thread + "</span>");
  if (!s.replies.empty()) spans.push_back("<span class=\"replies\">" + s.replies + "レス</span>");
  if (s.video) spans.emplace_back("<span class=\"video\">動画</span>");
  if (!s.deleted.empty() && s.deleted != "0") {
    spans.push_back("<span class=\"deleted\">削除" + s.deleted + "件</span>");
  }
  if (!s.saved.empty()) spans.push_back("<span class=\"saved\">保存 " + s.saved_text + "</span>");
  if (!s.saves_list.empty()) spans.push_back("<span class=\"saves\">" + s.saves_list + "</span>");
  std::string cell = "<td class=\"facts\">";
  for (std::size_t i = 0; i < spans.size(); ++i) cell += (i > 0 ? " " : "") + sjis(spans[i]);
  cell += "</td>";
  const std::string attributes =
      std::string(s.state == "gone" ? " class=\"gone\"" : " class=\"thread\"") + " data-posted=\"" +
      image + "\" data-replies=\"" + s.replies + "\" data-saved=\"" + s.saved + "\" data-board=\"" +
      s.board + "\" data-board-name=\"" + sjis(s.board_name) + "\" data-thread=\"" + s.thread +
      "\" data-state=\"" + s.state + "\" data-expires=\"" + s.expires + "\" data-deleted=\"" +
      s.deleted + "\" data-saves=\"" + s.saves + "\"";

  return row_start + attributes + r.substr(row_start.size(), image_at - row_start.size()) +
         (s.placeholder ? "" : image) + thumbnail_rest + " loading=\"lazy\"" +
         r.substr(after_thumbnail, r.size() - row_end.size() - after_thumbnail) + cell + row_end;
}

std::string page_with(const std::vector<std::string>& entries) {
  std::string bytes = k_head;
  for (const std::string& e : entries) bytes += e;
  return bytes + k_tail;
}

struct post {
  std::string number;
  std::string time;
  std::string text;  // UTF-8
};

// An entry's posts as the search's text holds them: one string, the fields of a post between
// \x01, the posts between \x02.
std::string posts_of(const std::vector<post>& posts) {
  std::string out;
  for (std::size_t i = 0; i < posts.size(); ++i) {
    if (i > 0) out += '\x02';
    out += posts[i].number + '\x01' + posts[i].time + '\x01' + posts[i].text;
  }
  return out;
}
const std::string k_no_posts;

// The search's text of a run whose entries have `posts` (posts_of each, in the page's order):
// cat/text and its one chunk, named by the run's nonce.
std::vector<entry> text_of(const std::vector<std::string>& posts);

// `a`, then `b`, then `c`.
std::vector<entry> plus3(const std::vector<entry>& a, const std::vector<entry>& b,
                         const std::vector<entry>& c) {
  return plus(plus(a, b), c);
}

// A text file's bytes: `utf8` (whole UTF-8 characters) as UTF-16, little-endian, after its byte
// order mark.
std::string text_file(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  const auto unit = [&](char32_t u) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>((u >> 8) & 0xFF);
  };
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (utf8[at + k] & 0x3F);
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    at += length;
  }
  return bytes;
}

std::vector<entry> text_of(const std::vector<std::string>& posts) {
  std::string all;
  for (const std::string& p : posts) all += '\x04' + p;
  return {{"cat/text", k_dir},
          {"cat/text/" + k_nonce_mark + "-0001.js",
           text_file("catalogue_text(\"" + k_nonce_mark + "\",1,1,0," +
                     std::to_string(posts.size()) + ",function(){/*" + all + "*/});\r\n")}};
}

// The last of `cases` with the search's text its run writes, its entries' posts `posts`.
void add_text(std::vector<e2e_case>& cases, const std::vector<std::string>& posts) {
  cases.back().expect.after = plus(cases.back().expect.after, text_of(posts));
}

// Entries as an earlier run wrote them, with its nonce `nonce` where these expectations mark the
// run's.
const std::string k_earlier_nonce = "00112233445566778899aabbccddeeff";
std::vector<entry> with_nonce(std::vector<entry> entries, const std::string& nonce) {
  const auto put = [&](std::string text) {
    for (std::size_t at = text.find(k_nonce_mark); at != std::string::npos;
         at = text.find(k_nonce_mark, at + nonce.size())) {
      text.replace(at, k_nonce_mark.size(), nonce);
    }
    return text;
  };
  for (entry& e : entries) {
    e.name = put(e.name);
    if (e.content.kind == entry_kind::file) e.content.bytes = put(e.content.bytes);
  }
  return entries;
}

// The page of rows whose entries show nothing more than their rows' and their pages' times.
std::string page_of(const std::vector<std::string>& rows) {
  std::vector<std::string> entries;
  entries.reserve(rows.size());
  for (const std::string& r : rows) entries.push_back(entry_of(r));
  return page_with(entries);
}

// Every page of every case saved at k_saved_seconds, unless the case gives it a time of its own:
// the entries show it.
std::vector<e2e_case> dated(std::vector<e2e_case> cases) {
  for (e2e_case& c : cases) {
    for (const entry& e : c.setup.before) {
      if (e.content.kind != entry_kind::file) continue;
      const fs::path name = e.name;
      std::string extension = name.extension().string();
      std::ranges::transform(extension, extension.begin(),
                             [](unsigned char ch) { return std::tolower(ch); });
      if (extension != ".htm" && extension != ".html" && extension != ".mht" &&
          extension != ".mhtml") {
        continue;
      }
      if (std::ranges::any_of(c.setup.modified, [&](const auto& m) { return m.first == e.name; }))
        continue;
      c.setup.modified.emplace_back(e.name, k_saved_seconds);
    }
  }
  return cases;
}

// A run that SIGINT ends right after the first thumbnail is created, before anything is written
// into it (POSIX, where the library preloaded into the program can raise it there): the folder
// keeps what it had, with an empty cat/ and no half-written thumbnail in it.
e2e_case interrupted_at_thumbnail(const char* what, const std::vector<entry>& before) {
  return {.what = what,
          .setup = {.before = before,
                    .input = "\n",
                    .run = {.environment = {"LD_PRELOAD=" MORIVANE_SHIM_PATH,
                                            "MORIVANE_SHIM_NO_UNNAMED_FILES=1",
                                            "MORIVANE_SHIM_INTERRUPT_AFTER_CREATE=c.jpg"}}},
          .expect = {.out = "",
                     .status = -1,
                     .signal = SIGINT,
                     .after = plus(before, {{"cat", k_dir}})},
          .platforms = runs_on::posix,
          .posix_only_because = "a preloaded library takes the program's open()"};
}

const std::string k_catalogue_failed =
    text("　catalogue.htm に書き込めません。前の catalogue.htm はそのまま残っています。\n");

std::vector<e2e_case> rows_cases() {
  std::vector<e2e_case> cases;
  {
    // Newest thread first by the image name's time; those without one after, in name order
    // (letter case aside, as NTFS orders them).
    const std::string a = row("a.htm", k_old, "old thread");
    const std::string b = row("b.html", k_new, "new thread");
    const std::string c = row("c.htm", k_mid, "middle");
    const std::string d = row("D.htm", "", "no image D");
    const std::string e = row("e.htm", "", "no image e");
    const std::vector<entry> before = {
        {"htm", k_dir},         {"htm/e.htm", ""},
        {"htm/e.txt", e},       {"htm/a.htm", ""},
        {"htm/a.txt", a},       {"htm/D.htm", ""},
        {"htm/D.txt", d},       {"htm/b.html", ""},
        {"htm/b.txt", b},       {"htm/c.htm", ""},
        {"htm/c.txt", c},       {"htm/log.csv", "x"},
        {"htm/thumb", k_dir},   {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
        {"htm/b_files", k_dir}, {"htm/b_files/" + k_new + "s.jpg", jpeg("b")},
        {"htm/c_files", k_dir}, {"htm/c_files/" + k_mid + "s.jpg", jpeg("c")}};
    cases.push_back({.what = "rows newest thread first, then those without an image by name",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = success({.rows = 5, .added = 3}),
                                .after = plus(before, {{"catalogue.htm", page_of({b, c, a, d, e})},
                                                       {"cat", k_dir},
                                                       {"cat/" + k_new + "c.jpg", jpeg("b")},
                                                       {"cat/" + k_mid + "c.jpg", jpeg("c")},
                                                       {"cat/" + k_old + "c.jpg", jpeg("a")},
                                                       {"cat/c.jpg", k_placeholder}})}});
  }
  {
    // Three runs over the same page: the newest row, foo_0002.txt, is the page's, once. A row
    // whose page has gone and .txt files that hold no row stay out, and stay as they were.
    const std::string first = row("foo.htm", "", "first run");
    const std::string second = row("foo.htm", "", "second run");
    const std::string third = row("foo.htm", "", "third run");
    const std::string gone = row("gone.htm", "", "page deleted");
    const std::string with_more = row("foo.htm", "", "x") + "another line\r\n";
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/foo.htm", ""},
                                       {"htm/foo_0002.txt", third},
                                       {"htm/foo.txt", first},
                                       {"htm/foo_0001.txt", second},
                                       {"htm/gone.txt", gone},
                                       {"htm/notes.txt", text("メモ\n")},
                                       {"htm/two lines.txt", with_more},
                                       {"htm/dir.txt", k_dir},
                                       {"cat", k_dir},
                                       {"cat/c.jpg", "the user's own"}};
    cases.push_back(
        {.what = "the newest row file of a page; stale rows and other .txt files left out",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.rows = 1, .there = 0, .older = 2, .stale = 1, .not_rows = 3}),
                    .after = plus(before, {{"catalogue.htm", page_of({third})}})}});
  }
  {
    // A name in another script, and markup in a name: the row's links are the page's link form,
    // which is how the row is matched to its page.
    const std::string line = "<b>bold</b> & more";
    const std::string r1 = row(sjis("うちのねこ") + ".htm", k_old, line);
    const std::string r2 = row("a&amp;b%23.htm", k_new, "amp");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/うちのねこ.htm", ""},
                                       {"htm/うちのねこ.txt", r1},
                                       {"htm/a&b#.htm", ""},
                                       {"htm/a&b#.txt", r2},
                                       {"cat", k_dir},
                                       {"cat/" + k_old + "c.jpg", "kept"},
                                       {"cat/" + k_new + "c.jpg", "kept too"}};
    cases.push_back({.what = "pages named in Japanese and with markup characters",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = success({.rows = 2, .there = 2}),
                                .after = plus(before, {{"catalogue.htm", page_of({r2, r1})}})}});
  }
  {
    // A link with a quote in it would end the attribute early in the page: such a row is none of
    // morivane's, whatever page it names, and stays out as a .txt file that holds no row.
    std::string quoted = row("a.htm\" title=\"x", "", "quote");
    const std::vector<entry> before = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", quoted}};
    cases.push_back(
        {.what = "a row whose link holds a quote is no row",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 1, .not_rows = 1}),
                    .after = plus(before, {{"catalogue.htm", page_of({row("a.htm", "", "")})},
                                           {"cat", k_dir},
                                           {"cat/c.jpg", k_placeholder}})}});
  }
  return cases;
}

// Pages of the layouts the boards have used, each made here: what the catalogue finds in each,
// from pages without a row file (their rows made in memory, nothing written into htm/) and beside
// a row file, which wins.
// The old table layout (2008): upper-case tags, the browser's "saved from url" comment, every
// reply in a table of its own, Shift-JIS.
std::string old_table_page() {
  return sjis(
      "<!-- saved from url=(0038)http://may.2chan.net/b/res/12345.htm -->\r\n"
      "<HTML><HEAD><META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=Shift_JIS\">"
      "<TITLE>二次元裏＠ふたば</TITLE></HEAD>\r\n<BODY>\r\n<form action=\"futaba.php\" "
      "method=POST>\r\n"
      "画像タイトル：<a href=\"http://may.2chan.net/b/src/1199145600123.jpg\" target=\"_blank\">"
      "<img src=\"old_files/1199145600123s.jpg\" border=0 align=left width=250 height=188></a>\r\n"
      "<input type=checkbox name=\"12345\" value=delete><font color=\"#cc1105\"><b>無念</b></font>"
      " Name <b>としあき </b> 08/01/01(火)09:00:00 No.12345\r\n"
      "<BLOCKQUOTE>あけおめ<BR>ことよろ</BLOCKQUOTE>\r\n"
      "<table border=0><tr><td nowrap align=right>…</td><td bgcolor=#F0E0D6>No.12346"
      "<BLOCKQUOTE>おめ</BLOCKQUOTE></td></tr></table>\r\n"
      "<table border=0><tr><td nowrap align=right>…</td><td bgcolor=#F0E0D6>No.12347"
      "<blockquote>ことよろ</blockquote></td></tr></table>\r\n"
      "<table border=0><tr><td nowrap align=right>…</td><td bgcolor=#F0E0D6>No.12348"
      "<BLOCKQUOTE>三</BLOCKQUOTE></td></tr></table>\r\n</form></BODY></HTML>\r\n");
}

// The current layout: UTF-8, a canonical link, the thread in div.thre, the opening file a video.
const std::string k_div_thre_page =
    "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
    "<link rel=\"canonical\" href=\"https://img.2chan.net/b/res/1350000000.htm\">"
    "<title>動画スレ - 二次元裏＠ふたば</title></head><body>\n"
    "<div class=\"thre\" data-res=\"1350000000\">\n"
    "<a href=\"https://img.2chan.net/b/src/1762577000000.mp4\" target=\"_blank\">"
    "<img src=\"new_files/1762577000000s.jpg\" border=\"0\" align=\"left\"></a>"
    "<span class=\"csb\">無題</span>Name<span class=\"cnm\">としあき</span>"
    "<span class=\"cnw\">25/11/08(土)13:43:20</span><span class=\"cno\">No.1350000000</span>\n"
    "<blockquote>動画スレ♥<br>見て</blockquote>\n"
    "<table border=\"0\"><tr><td class=\"rts\">…</td><td class=\"rtd\">"
    "<span class=\"cno\">No.1350000001</span><blockquote>いいね</blockquote></td></tr></table>\n"
    "<table border=\"0\"><tr><td class=\"rts\">…</td><td class=\"rtd\">"
    "<span class=\"cno\">No.1350000002</span><blockquote class=\"x\">ok</blockquote></td></tr>"
    "</table>\n</div></body></html>\n";

// The posts of the two layouts' pages.
const std::string k_old_posts = posts_of({{"12345", "08/01/01(火)09:00:00", "あけおめ\nことよろ"},
                                          {"12346", "", "おめ"},
                                          {"12347", "", "ことよろ"},
                                          {"12348", "", "三"}});
const std::string k_new_posts = posts_of({{"1350000000", "25/11/08(土)13:43:20", "動画スレ♥\n見て"},
                                          {"1350000001", "", "いいね"},
                                          {"1350000002", "", "ok"}});

// `bytes` in base64, in lines of 76 characters, each ended by CR LF, as mail and archives carry it.
std::string base64_lines(const std::string& bytes) { return base64_in_lines(bytes, "\r\n"); }

// A file an archive holds beside its page: its type, its address and its bytes.
struct archive_part {
  std::string type;
  std::string location;
  std::string bytes;
};

// `html` as a browser's one-file save writes it: the page in a text/html part, quoted-printable,
// its lines broken every 60 characters by soft line breaks, so that they fall inside names and
// words; then the files it showed, in base64.
std::string mhtml_archive(const std::string& html, const std::string& address,
                          const std::vector<archive_part>& files = {}) {
  std::string encoded;
  std::size_t column = 0;
  for (const char c : html) {
    char piece[4];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '=' || byte >= 0x80 || c == '\r' || c == '\n') {
      std::snprintf(piece, sizeof piece, "=%02X", byte);
    } else {
      piece[0] = c;
      piece[1] = '\0';
    }
    if (column + std::strlen(piece) > 60) {
      encoded += "=\r\n";
      column = 0;
    }
    encoded += piece;
    column += std::strlen(piece);
  }
  std::string archive =
      "From: <Saved by Blink>\r\nSnapshot-Content-Location: " + address +
      "\r\nSubject: x\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
      "\ttype=\"text/html\";\r\n\tboundary=\"----B\"\r\n\r\n------B\r\n"
      "Content-Type: text/html\r\nContent-ID: <frame-0A1B@mhtml.blink>\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: " +
      address + "\r\n\r\n" + encoded + "\r\n";
  for (const archive_part& file : files) {
    archive += "------B\r\nContent-Type: " + file.type +
               "\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + file.location +
               "\r\n\r\n" + base64_lines(file.bytes);
  }
  return archive + "------B--\r\n";
}

// `html` (Shift-JIS) as the older Windows browser saved a page as one file: CR LF, a preamble, the
// page in base64 under a Shift-JIS charset in its part's folded header, then its thumbnail.
std::string older_archive(const std::string& html, const std::string& address,
                          const archive_part& file) {
  const std::string boundary = "----=_NextPart_000_0000_01D9A2B3.C4D5E6F0";
  return "From: <Saved by Windows Internet Explorer 8>\r\nSubject: x\r\n"
         "Date: Tue, 1 Jan 2008 09:30:00 +0900\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
         boundary +
         "\"\r\nX-MimeOLE: Produced By Microsoft MimeOLE V6.00.2900.5512\r\n\r\n"
         "This is a multi-part message in MIME format.\r\n\r\n--" +
         boundary + "\r\nContent-Type: text/html;\r\n\tcharset=\"shift_jis\"\r\n" +
         "Content-Transfer-Encoding: base64\r\nContent-Location: " + address + "\r\n\r\n" +
         base64_lines(html) + "\r\n--" + boundary + "\r\nContent-Type: " + file.type +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + file.location +
         "\r\n\r\n" + base64_lines(file.bytes) + "\r\n--" + boundary + "--\r\n";
}

// `page` with every `from` in it made `to`.
std::string replaced(std::string page, const std::string& from, const std::string& to) {
  for (std::size_t at = page.find(from); at != std::string::npos;
       at = page.find(from, at + to.size())) {
    page.replace(at, from.size(), to);
  }
  return page;
}

std::vector<e2e_case> facts_cases() {
  std::vector<e2e_case> cases;
  {
    // Neither page has a row file: both rows are made as morivane would write them (the UTF-8
    // line in Shift-JIS, ♥ as a reference), and htm/ gets nothing. The old page's thumbnail comes
    // from its _files/ folder; the new one's is nowhere, so its entry shows the placeholder. The
    // new page was saved a day earlier than the default.
    const std::string old_row = row("old.htm", "1199145600123", sjis("あけおめ"));
    const std::string new_row = row("new.htm", "1762577000000", sjis("動画スレ") + "&#9829;");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/old.htm", old_table_page()},
                                       {"htm/old_files", k_dir},
                                       {"htm/old_files/1199145600123s.jpg", jpeg("old")},
                                       {"htm/new.htm", k_div_thre_page}};
    e2e_case c{.what = "rows made from an old table page and a div.thre page, with their facts",
               .setup = {.before = before, .input = "\n"},
               .expect = {.out = success({.made = 2, .added = 1, .missing = {"new.htm"}}),
                          .after = plus(
                              before, {{"catalogue.htm",
                                        page_with({entry_of(new_row, {.placeholder = true,
                                                                      .replies = "2",
                                                                      .board = "img/b",
                                                                      .thread = "1350000000",
                                                                      .video = true,
                                                                      .saved = "1762500000000",
                                                                      .saved_text = "25/11/07",
                                                                      .board_name = "二次元裏"}),
                                                   entry_of(old_row, {.replies = "3",
                                                                      .board = "may/b",
                                                                      .thread = "12345",
                                                                      .board_name = "二次元裏"})})},
                                       {"cat", k_dir},
                                       {"cat/1199145600123c.jpg", jpeg("old")},
                                       {"cat/c.jpg", k_placeholder}})}};
    c.setup.modified = {{"htm/new.htm", 1762500000}};
    cases.push_back(c);
    add_text(cases, {k_new_posts, k_old_posts});
  }
  {
    // A page saved as one MHTML file, without a row file: its row and its facts are its HTML
    // part's, decoded, as morivane reads it; the link names the archive.
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/old.mhtml", mhtml_archive(old_table_page(), "http://may.2chan.net/b/res/12345.htm")},
        {"htm/old_files", k_dir},
        {"htm/old_files/1199145600123s.jpg", jpeg("old")}};
    const std::string archive_row = row("old.mhtml", "1199145600123", sjis("あけおめ"));
    cases.push_back(
        {.what = "a page saved as one MHTML file gives its row and facts from its HTML part",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 1, .added = 1}),
                    .after = plus(before,
                                  {{"catalogue.htm",
                                    page_with({entry_of(archive_row, {.replies = "3",
                                                                      .board = "may/b",
                                                                      .thread = "12345",
                                                                      .board_name = "二次元裏"})})},
                                   {"cat", k_dir},
                                   {"cat/1199145600123c.jpg", jpeg("old")}})}});
    add_text(cases, {k_old_posts});
  }
  {
    // A row file wins over its page: its edited first line stays, and the page still gives the
    // facts. The page beside it has none, and gets its row made.
    const std::string edited = row("old.htm", "1199145600123", "edited by hand");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/old.htm", old_table_page()},
                                       {"htm/old.txt", edited},
                                       {"htm/new.htm", k_div_thre_page},
                                       {"cat", k_dir},
                                       {"cat/1199145600123c.jpg", "kept"},
                                       {"cat/1762577000000c.jpg", "kept too"}};
    cases.push_back(
        {.what = "a row file wins over its page, whose facts are still shown",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.rows = 1, .made = 1, .there = 2}),
                    .after = plus(before,
                                  {{"catalogue.htm",
                                    page_with({entry_of(row("new.htm", "1762577000000",
                                                            sjis("動画スレ") + "&#9829;"),
                                                        {.replies = "2",
                                                         .board = "img/b",
                                                         .thread = "1350000000",
                                                         .video = true,
                                                         .board_name = "二次元裏"}),
                                               entry_of(edited, {.replies = "3",
                                                                 .board = "may/b",
                                                                 .thread = "12345",
                                                                 .board_name = "二次元裏"})})}})}});
    add_text(cases, {k_new_posts, k_old_posts});
  }
  {
    // First lines written to act on the catalogue page: the markup first lines carry stands, every
    // other tag is text and what opened is closed within the line, for rows from row files (which
    // stay as they are) and for a row made from its page alike.
    const std::string refresh =
        "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1/x\">"
        "<style>tr.thread{display:none}</style>";
    const std::string link =
        "<font color=\"#789922\">&gt;quote</font> <a href=\"javascript:x()\" target=_blank>link</a>"
        " <!-- rest";
    const std::string page_line = "<b>bold <plaintext></table>";
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/a.htm", "a"},
        {"htm/a.txt", row("a.htm", k_old, refresh)},
        {"htm/b.htm", "b"},
        {"htm/b.txt", row("b.htm", k_mid, link)},
        {"htm/c.htm", "<a href=\"src/" + k_new + ".jpg\">i</a><blockquote>" + page_line + "<br>"},
        {"cat", k_dir},
        {"cat/" + k_old + "c.jpg", jpeg("a")},
        {"cat/" + k_mid + "c.jpg", jpeg("b")},
        {"cat/" + k_new + "c.jpg", jpeg("c")}};
    cases.push_back(
        {.what = "first lines keep only the markup first lines carry, from row files and pages",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.rows = 2, .made = 1, .there = 3}),
             .after = plus3(
                 before,
                 {{"catalogue.htm",
                   page_with({entry_of(row("c.htm", k_new, "<b>bold &lt;plaintext>&lt;/table></b>"),
                                       {.replies = "0"}),
                              entry_of(row("b.htm", k_mid,
                                           "<font color=\"#789922\">&gt;quote</font> <a>link</a>"
                                           " &lt;!-- rest")),
                              entry_of(row("a.htm", k_old,
                                           "&lt;meta http-equiv=\"refresh\" "
                                           "content=\"0;url=http://127.0.0.1/x\">"
                                           "&lt;style>tr.thread{display:none}&lt;/style>"))})}},
                 text_of({posts_of({{"", "", "bold \n"}}), k_no_posts, k_no_posts}))}});
  }
  {
    // Each way a page gives its address, and what is left out where it gives none. a: a single-file
    // save's url: comment. b: a "saved from url" that is no thread's (passed over) and a canonical
    // link with markup characters in it (escaped); the opening file a .webm. c: only the opening
    // file's link, which gives the board but no thread. d: a relative link, no reply and no post
    // at all: nothing but the times. A folder named e.htm cannot be read and has no row: left out.
    const std::string a_page =
        "<!DOCTYPE html> <html><!--\n Page saved with SingleFile \n url: "
        "https://dec.2chan.net/60/res/987.htm \n saved date: Sat Nov 08 2025\n-->"
        "<head></head><body><a href=\"/60/src/1262304000000.jpg\">x</a>"
        "<blockquote>single<br></blockquote></body></html>";
    const std::string b_page =
        "<!-- saved from url=(0020)https://example.net/ -->\n<html><head>"
        "<link href='https://a&b.example/b<i>/res/5.htm' rel=canonical></head><body>"
        "<a href=\"https://may.2chan.net/b/src/1718000000001.webm\">v</a>"
        "<blockquote>b</blockquote><blockquote>r</blockquote></body></html>";
    const std::string c_page =
        "<html><body><a href=\"https://jun.2chan.net/jun/src/1718000000002.jpg\">"
        "<img src=\"thumb/1718000000002s.jpg\"></a><blockquote>c</blockquote></body></html>";
    const std::string d_page = "<html><body><a href=\"src/1718000000003.jpg\">d</a></body></html>";
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/a.htm", a_page},
                                       {"htm/b.htm", b_page},
                                       {"htm/c.htm", c_page},
                                       {"htm/d.html", d_page},
                                       {"htm/e.htm", k_dir},
                                       {"cat", k_dir},
                                       {"cat/1262304000000c.jpg", "a"},
                                       {"cat/1718000000001c.jpg", "b"},
                                       {"cat/1718000000002c.jpg", "c"},
                                       {"cat/1718000000003c.jpg", "d"}};
    cases.push_back(
        {.what = "every source of a page's address, and facts left out where there are none",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 4, .there = 4, .unreadable = 1}),
             .after =
                 plus(before,
                      {{"catalogue.htm",
                        page_with(
                            {entry_of(row("d.html", "1718000000003", "")),
                             entry_of(row("c.htm", "1718000000002", "c"),
                                      {.replies = "0", .board = "jun/jun"}),
                             entry_of(row("b.htm", "1718000000001", "b"),
                                      {.replies = "1",
                                       .board = "a&amp;b.example/b&lt;i&gt;",
                                       .thread = "5",
                                       .video = true}),
                             entry_of(row("a.htm", "1262304000000", "single"),
                                      {.replies = "0", .board = "dec/60", .thread = "987"})})}})}});
    add_text(cases, {k_no_posts, posts_of({{"", "", "c"}}),
                     posts_of({{"", "", "b"}, {"", "", "r"}}), posts_of({{"", "", "single\n"}})});
  }
  {
    // Who each thread is and what its page says of it, from pages of both layouts. jan: the old
    // layout without a saved-from comment, its opening file on an image server that keeps the
    // board server in its path (jun/b, never jan), the number from the reply form's resto field
    // before the opening post's No. expiring: the current layout's expiry note with its time.
    // full: its note of the reply limit. deleted: a deleted post's table and a comment the writer
    // deleted. gone, not_found: saved not-found pages, entries of their own class, without a
    // thread's facts; one has the address it was saved from.
    const std::string old_jan = replaced(
        replaced(
            replaced(old_table_page(),
                     "<!-- saved from url=(0038)http://may.2chan.net/b/res/12345.htm -->\r\n", ""),
            "http://may.2chan.net/b/src/", "http://jan.2chan.net/jun/b/src/"),
        "method=POST>", "method=POST><input type=hidden name=resto value=\"15299641\">");
    const std::string expiring =
        replaced(k_div_thre_page, "<span class=\"cno\">No.1350000000</span>\n",
                 "<span class=\"cno\">No.1350000000</span><span class=\"cntd\">20:59頃消えます"
                 "</span>\n");
    const std::string full = replaced(
        replaced(replaced(k_div_thre_page, "1762577000000", "1718000000001"), "1350000000",
                 "1350000100"),
        "</div></body>", "<div class=\"maxres\">レス数が上限に達しました</div></div></body>");
    const std::string deleted = replaced(
        replaced(
            replaced(replaced(old_table_page(), "1199145600123", "1262304000000"), "12345",
                     "12399"),
            sjis("<table border=0><tr><td nowrap align=right>…</td><td bgcolor=#F0E0D6>No.12346"),
            sjis("<table border=0 class=\"deleted\"><tr><td nowrap align=right>…</td>"
                 "<td bgcolor=#F0E0D6>No.12346")),
        sjis("<blockquote>ことよろ</blockquote>"),
        sjis("<blockquote>書き込みをした人によって削除されました</blockquote>"));
    const std::string gone =
        "<!-- saved from url=(0038)http://may.2chan.net/b/res/12340.htm -->\r\n<html><head>"
        "<title>404 File Not Found</title></head><body><h1>404 File Not Found</h1></body></html>";
    const std::string not_found = sjis(
        "<html><head><META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=Shift_JIS\">"
        "</head><body>該当記事がみつかりません</body></html>");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/jan.htm", old_jan},
                                       {"htm/expiring.htm", expiring},
                                       {"htm/full.htm", full},
                                       {"htm/deleted.htm", deleted},
                                       {"htm/gone.htm", gone},
                                       {"htm/not_found.htm", not_found},
                                       {"cat", k_dir},
                                       {"cat/1199145600123c.jpg", "jan"},
                                       {"cat/1762577000000c.jpg", "expiring"},
                                       {"cat/1718000000001c.jpg", "full"},
                                       {"cat/1262304000000c.jpg", "deleted"}};
    const std::string old_line = sjis("あけおめ");
    const std::string new_line = sjis("動画スレ") + "&#9829;";
    const std::vector<std::string> entries = {
        entry_of(row("expiring.htm", "1762577000000", new_line), {.replies = "2",
                                                                  .board = "img/b",
                                                                  .thread = "1350000000",
                                                                  .video = true,
                                                                  .board_name = "二次元裏",
                                                                  .state = "expiring",
                                                                  .expires = "20:59"}),
        entry_of(row("full.htm", "1718000000001", new_line), {.replies = "2",
                                                              .board = "img/b",
                                                              .thread = "1350000100",
                                                              .video = true,
                                                              .board_name = "二次元裏",
                                                              .state = "full"}),
        entry_of(row("deleted.htm", "1262304000000", old_line), {.replies = "3",
                                                                 .board = "may/b",
                                                                 .thread = "12399",
                                                                 .board_name = "二次元裏",
                                                                 .deleted = "2"}),
        entry_of(
            row("jan.htm", "1199145600123", old_line),
            {.replies = "3", .board = "jun/b", .thread = "15299641", .board_name = "二次元裏"}),
        entry_of(row("gone.htm", "", ""),
                 {.placeholder = true, .board = "may/b", .thread = "12340", .state = "gone"}),
        entry_of(row("not_found.htm", "", ""), {.placeholder = true, .state = "gone"})};
    cases.push_back(
        {.what = "who each thread is and its state, from pages of both layouts and not-found pages",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 6, .there = 4}),
                    .after = plus(before, {{"catalogue.htm", page_with(entries)},
                                           {"cat/c.jpg", k_placeholder}})}});
    add_text(cases, {k_new_posts,
                     posts_of({{"1350000100", "25/11/08(土)13:43:20", "動画スレ♥\n見て"},
                               {"1350000001", "", "いいね"},
                               {"1350000002", "", "ok"}}),
                     posts_of({{"12399", "08/01/01(火)09:00:00", "あけおめ\nことよろ"},
                               {"12346", "", "おめ"},
                               {"12347", "", "書き込みをした人によって削除されました"},
                               {"12348", "", "三"}}),
                     k_old_posts, k_no_posts, k_no_posts});
  }
  {
    // A page past the size up to which pages are read whole: read only as far as its row needs,
    // so its replies are left out; its address, before its first post, is still found. Built
    // only when the case runs.
    e2e_case big{
        .what = "a page past the limit is read only as far as its row needs",
        .setup = {.before = {{"htm", k_dir}, {"cat", k_dir}, {"cat/1199145600123c.jpg", "x"}},
                  .input = "\n"},
        .expect = {.out = success({.made = 1, .there = 1}),
                   .after = {{"htm", k_dir},
                             {"cat", k_dir},
                             {"cat/1199145600123c.jpg", "x"},
                             {"catalogue.htm",
                              page_with({entry_of(row("big.htm", "1199145600123", sjis("あけおめ")),
                                                  {.board = "may/b",
                                                   .thread = "12345",
                                                   .board_name = "二次元裏",
                                                   .deleted = ""})})}}},
        .complete = [](e2e_case& c) {
          std::string page = old_table_page();
          page += std::string(std::size_t{16} * 1024 * 1024, ' ');
          const entry e = {"htm/big.htm", page};
          c.setup.before.push_back(e);
          c.expect.after.push_back(e);
          c.setup.modified.emplace_back("htm/big.htm", k_saved_seconds);
        }};
    cases.push_back(big);
    add_text(cases, {k_old_posts});
  }
  {
    // A page, and an archive, of exactly the size up to which pages are read whole: read whole,
    // their replies counted. The archive's close delimiter is followed by blanks up to the size.
    // Built only when the case runs.
    const shown counted = {
        .replies = "3", .board = "may/b", .thread = "12345", .board_name = "二次元裏"};
    e2e_case edge{
        .what = "a page and an archive of exactly the limit have their replies counted",
        .setup = {.before = {{"htm", k_dir}, {"cat", k_dir}, {"cat/1199145600123c.jpg", "x"}},
                  .input = "\n"},
        .expect = {.out = success({.made = 2, .there = 1}),
                   .after = {{"htm", k_dir},
                             {"cat", k_dir},
                             {"cat/1199145600123c.jpg", "x"},
                             {"catalogue.htm",
                              page_with(
                                  {entry_of(row("edge.htm", "1199145600123", sjis("あけおめ")),
                                            counted),
                                   entry_of(row("edge.mhtml", "1199145600123", sjis("あけおめ")),
                                            thread_facts(counted, "12399"))})}}},
        .complete = [](e2e_case& c) {
          constexpr std::size_t k_limit = std::size_t{16} * 1024 * 1024;
          std::string page = old_table_page();
          page.resize(k_limit, ' ');
          // Another thread's, so that each is an entry.
          std::string archive =
              mhtml_archive(replaced(old_table_page(), "/res/12345.htm", "/res/12399.htm"),
                            "http://may.2chan.net/b/res/12399.htm");
          archive.resize(k_limit, ' ');
          for (const entry& e : {entry{"htm/edge.htm", page}, entry{"htm/edge.mhtml", archive}}) {
            c.setup.before.push_back(e);
            c.expect.after.push_back(e);
            c.setup.modified.emplace_back(e.name, k_saved_seconds);
          }
        }};
    cases.push_back(edge);
    add_text(cases, {k_old_posts, k_old_posts});
  }
  return cases;
}

std::vector<e2e_case> thumbnail_cases() {
  std::vector<e2e_case> cases;
  {
    // A file of 40 GiB named like a page, sparse: its entry comes from what a page's budget reads
    // of it (zeros: no image name, an empty line), and the run goes on; the page beside it too.
    const std::string a = row("a.htm", k_old, "a");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/a.htm", ""},
                                       {"htm/a.txt", a},
                                       {"cat", k_dir},
                                       {"cat/" + k_old + "c.jpg", jpeg("a")}};
    e2e_case c{
        .what = "a page of 40 GiB gets its entry from its first bytes, and the run goes on",
        .setup = {.before = before, .input = "\n"},
        .expect = {
            .out = success({.rows = 1, .made = 1, .there = 1}),
            .after = plus(
                before, {{"catalogue.htm",
                          page_with({entry_of(a), entry_of(row("z.htm", "", ""),
                                                           {.placeholder = true, .deleted = ""})})},
                         {"cat/c.jpg", k_placeholder}})}};
    c.setup.sparse_page = "htm/z.htm";
    c.setup.modified = {{"htm/z.htm", k_saved_seconds}};
    c.setup.sparse_page_size = std::uint64_t{40} << 30;
    c.platforms = runs_on::posix;
    c.posix_only_because = "a sparse file of 40 GiB";
    cases.push_back(c);
  }
  {
    // What a run killed outright leaves, the next run mends: an empty thumbnail (a create killed
    // before its bytes went in) is no thumbnail, and is made again; the catalogue's temporary
    // files, catalogue.tmp and its numbered names, that hold a catalogue page as this run writes
    // it, whole or in part or nothing yet, are removed, so none stays and the page goes out under
    // the first name again. A folder of such a name, or a file that is no such page, stays.
    const std::string a = row("a.htm", k_old, "a");
    const std::string page = page_with({entry_of(a)});
    const std::vector<entry> pages = {{"htm", k_dir},
                                      {"htm/a.htm", ""},
                                      {"htm/a.txt", a},
                                      {"htm/thumb", k_dir},
                                      {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                                      {"cat", k_dir}};
    const std::vector<entry> kept = {{"catalogue_0002.tmp", k_dir},
                                     {"catalogue_0004.tmp", "someone's notes"}};
    cases.push_back(
        {.what = "an empty thumbnail and the temporary files a killed run left are mended",
         .setup = {.before = plus(plus(pages, kept),
                                  {{"cat/" + k_old + "c.jpg", ""},
                                   {"catalogue.tmp", page.substr(0, 100)},
                                   {"catalogue_0001.tmp", ""},
                                   {"catalogue_0003.tmp",
                                    with_nonce({{"", page}}, k_earlier_nonce)[0].content}}),
                   .input = "\n"},
         .expect = {.out = success({.rows = 1, .added = 1}),
                    .after = plus(plus(pages, kept), {{"cat/" + k_old + "c.jpg", jpeg("a")},
                                                      {"catalogue.htm", page}})}});
  }
  {
    // A thumbnail a killed run left cut short is made again: the start of a JPEG without its end
    // marker, or the first bytes of its start. A file in cat/ that does not begin as a JPEG is no
    // thumbnail the catalogue wrote, and stays, whole JPEG or not.
    const std::string a = row("a.htm", "1000000000003", "a");
    const std::string b = row("b.htm", "1000000000002", "b");
    const std::string c = row("c.htm", "1000000000001", "c");
    std::vector<entry> pages = {{"htm", k_dir}, {"htm/thumb", k_dir}, {"cat", k_dir}};
    for (const char* name : {"a", "b", "c"})
      pages.push_back({"htm/" + std::string(name) + ".htm", ""});
    pages.insert(pages.end(), {{"htm/a.txt", a},
                               {"htm/b.txt", b},
                               {"htm/c.txt", c},
                               {"htm/thumb/1000000000003s.jpg", jpeg("a")},
                               {"htm/thumb/1000000000002s.jpg", jpeg("b")},
                               {"htm/thumb/1000000000001s.jpg", jpeg("c")}});
    cases.push_back(
        {.what = "a thumbnail a killed run left cut short is made again",
         .setup = {.before = plus(pages, {{"cat/1000000000003c.jpg", jpeg("a").substr(0, 6)},
                                          {"cat/1000000000002c.jpg", "\xFF\xD8"},
                                          {"cat/1000000000001c.jpg", "the user's"}}),
                   .input = "\n"},
         .expect = {.out = success({.rows = 3, .added = 2, .there = 1}),
                    .after = plus(pages, {{"cat/1000000000003c.jpg", jpeg("a")},
                                          {"cat/1000000000002c.jpg", jpeg("b")},
                                          {"cat/1000000000001c.jpg", "the user's"},
                                          {"catalogue.htm",
                                           page_with({entry_of(a), entry_of(b), entry_of(c)})}})}});
  }
  {
    // x has its thumbnail in both places: the browser's save comes first. y only in thumb/. z's
    // "thumbnail" is a page the board served in its place, no JPEG: refused, and z named. w's is
    // in cat/ already and stays as it is.
    const std::string x = row("x.htm", "1000000000004", "x");
    const std::string y = row("y.htm", "1000000000003", "y");
    const std::string z = row("z.htm", "1000000000002", "z");
    const std::string w = row("w.htm", "1000000000001", "w");
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/x.htm", ""},
        {"htm/x.txt", x},
        {"htm/y.htm", ""},
        {"htm/y.txt", y},
        {"htm/z.htm", ""},
        {"htm/z.txt", z},
        {"htm/w.htm", ""},
        {"htm/w.txt", w},
        {"htm/x_files", k_dir},
        {"htm/x_files/1000000000004s.jpg", jpeg("from x_files")},
        {"htm/z_files", k_dir},
        {"htm/z_files/1000000000002s.jpg", "<html>404 Not Found</html>"},
        {"htm/thumb", k_dir},
        {"htm/thumb/1000000000004s.jpg", jpeg("from thumb")},
        {"htm/thumb/1000000000003s.jpg", jpeg("y")},
        {"htm/thumb/1000000000001s.jpg", jpeg("new w")},
        {"cat", k_dir},
        {"cat/1000000000001c.jpg", "old w, the user's"}};
    // z's entry shows the placeholder, never a broken image.
    const std::string page =
        page_with({entry_of(x), entry_of(y), entry_of(z, {.placeholder = true}), entry_of(w)});
    const std::vector<entry> after = plus(before, {{"catalogue.htm", page},
                                                   {"cat/1000000000004c.jpg", jpeg("from x_files")},
                                                   {"cat/1000000000003c.jpg", jpeg("y")},
                                                   {"cat/c.jpg", k_placeholder}});
    cases.push_back(
        {.what = "thumbnails from both layouts, a non-JPEG refused, cat/ kept",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.rows = 4, .added = 2, .there = 1, .missing = {"z.htm"}}),
                    .after = after}});
    // The same folder again: nothing to copy, the same page.
    std::vector<entry> again = after;
    again.push_back({"htm/thumb/1000000000002s.jpg", "still no JPEG"});
    cases.push_back({.what = "a second run copies nothing and makes the same page",
                     .setup = {.before = again, .input = "\n"},
                     .expect = {.out = success({.rows = 4, .there = 3, .missing = {"z.htm"}}),
                                .after = again}});
  }
  {
    // The same thread saved twice shows one thumbnail twice: a file the summary counts once, as
    // added when this run copied it (y, from thumb/) and as there when cat/ had it (x), never both.
    const std::string x1 = row("x1.htm", "1000000000002", "x");
    const std::string x2 = row("x2.htm", "1000000000002", "x again");
    const std::string y1 = row("y1.htm", "1000000000001", "y");
    const std::string y2 = row("y2.htm", "1000000000001", "y again");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/x1.htm", ""},
                                       {"htm/x1.txt", x1},
                                       {"htm/x2.htm", ""},
                                       {"htm/x2.txt", x2},
                                       {"htm/y1.htm", ""},
                                       {"htm/y1.txt", y1},
                                       {"htm/y2.htm", ""},
                                       {"htm/y2.txt", y2},
                                       {"htm/thumb", k_dir},
                                       {"htm/thumb/1000000000001s.jpg", jpeg("y")},
                                       {"cat", k_dir},
                                       {"cat/1000000000002c.jpg", jpeg("x")}};
    cases.push_back({.what = "a thumbnail two pages share is counted once",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = success({.rows = 4, .added = 1, .there = 1}),
                                .after = plus(before, {{"catalogue.htm", page_of({x1, x2, y1, y2})},
                                                       {"cat/1000000000001c.jpg", jpeg("y")}})}});
  }
  {
    // More pages without a thumbnail than the console lists go into missing-thumbnails.txt, one
    // file that each such run replaces, and that a run with fewer to list, or none, removes. Only
    // a list the program wrote (page names, one to a line, CR LF) is its own: anything else of
    // that name stays, and the list takes the first numbered name that is free or holds a list.
    std::vector<entry> pages = {{"htm", k_dir}, {"cat", k_dir}, {"cat/c.jpg", k_placeholder}};
    std::vector<std::string> rows;
    std::string list;
    for (int i = 0; i < 21; ++i) {
      const std::string name = "p" + std::to_string(100 + i);
      const std::string r = row(name + ".htm", std::to_string(1000000000100 + i), name);
      pages.push_back({"htm/" + name + ".htm", ""});
      pages.push_back({"htm/" + name + ".txt", r});
      rows.insert(rows.begin(), entry_of(r, {.placeholder = true}));  // newest first
      list.insert(0, name + ".htm\r\n");
    }
    const std::string earlier = "gone.htm\r\nold.mhtml\r\n";  // a list an earlier run wrote
    const std::string someones = "an earlier list";
    struct listed {
      const char* what;
      std::vector<entry> around;  // beside the pages, before the run
      std::string name;           // where the list goes
      std::vector<entry> kept;    // of `around`, what stays
    };
    const listed lists[] = {
        {"many pages without a thumbnail are listed in a file", {}, "missing-thumbnails.txt", {}},
        {"the list an earlier run wrote is replaced",
         {{"missing-thumbnails.txt", earlier}},
         "missing-thumbnails.txt",
         {}},
        {"someone's missing-thumbnails.txt is kept, the list goes beside it",
         {{"missing-thumbnails.txt", someones}, {"missing-thumbnails_0001.txt", "a.htm"}},
         "missing-thumbnails_0002.txt",
         {{"missing-thumbnails.txt", someones}, {"missing-thumbnails_0001.txt", "a.htm"}}},
        {"a numbered list of an earlier run is replaced in its place",
         {{"missing-thumbnails.txt", k_dir}, {"missing-thumbnails_0001.txt", earlier}},
         "missing-thumbnails_0001.txt",
         {{"missing-thumbnails.txt", k_dir}}},
        {"a temporary list a killed run left is removed",
         {{"missing-thumbnails.tmp", "p120.htm\r\np11"},
          {"missing-thumbnails_0001.tmp", ""},
          {"missing-thumbnails_0002.tmp", someones}},
         "missing-thumbnails.txt",
         {{"missing-thumbnails_0002.tmp", someones}}},
    };
    for (const listed& l : lists) {
      counts c{.rows = 21};
      c.missing.resize(21);
      cases.push_back(
          {.what = l.what,
           .setup = {.before = plus(pages, l.around), .input = "\n"},
           .expect = {.out = report(c) +
                             text("　サムネイルが見つからなかったページの一覧を " + l.name +
                                  " に保存しました（カタログでは c.jpg を表示します）。\n") +
                             k_written,
                      .after = plus(plus(pages, l.kept),
                                    {{"catalogue.htm", page_with(rows)}, {l.name, list}})}});
    }
    // Pages the console lists, or none: the list of an earlier run goes, someone's file stays.
    const std::string r = row("a.htm", "1000000000100", "a");
    const std::vector<entry> one = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", r}};
    const std::vector<entry> found =
        plus(one, {{"htm/thumb", k_dir}, {"htm/thumb/1000000000100s.jpg", jpeg("a")}});
    cases.push_back(
        {.what = "a run that lists its pages on the console removes the earlier list",
         .setup = {.before = plus(one, {{"missing-thumbnails.txt", earlier}}), .input = "\n"},
         .expect = {
             .out = success({.rows = 1, .missing = {"a.htm"}}),
             .after = plus(one, {{"catalogue.htm", page_with({entry_of(r, {.placeholder = true})})},
                                 {"cat", k_dir},
                                 {"cat/c.jpg", k_placeholder}})}});
    cases.push_back(
        {.what = "a run with every thumbnail removes the earlier list, not someone's file",
         .setup = {.before = plus(found, {{"missing-thumbnails.txt", someones},
                                          {"missing-thumbnails_0001.txt", earlier}}),
                   .input = "\n"},
         .expect = {.out = success({.rows = 1, .added = 1}),
                    .after = plus(found, {{"missing-thumbnails.txt", someones},
                                          {"catalogue.htm", page_of({r})},
                                          {"cat", k_dir},
                                          {"cat/1000000000100c.jpg", jpeg("a")}})}});
  }
  {
    // A "thumbnail" past the size limit is not read, so it is not found: taking it anyway would
    // copy the bytes last read, the newer row's picture, under the older row's name. Built only
    // when the case runs: it is 16 MiB.
    const std::string newer = row("newer.htm", k_new, "newer");
    const std::string older = row("older.htm", k_old, "older");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/newer.htm", ""},
                                       {"htm/newer.txt", newer},
                                       {"htm/older.htm", ""},
                                       {"htm/older.txt", older},
                                       {"htm/thumb", k_dir},
                                       {"htm/thumb/" + k_new + "s.jpg", jpeg("newer")}};
    cases.push_back(
        {.what = "a thumbnail past the size limit is not found",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.rows = 2, .added = 1, .missing = {"older.htm"}}),
                    .after = plus(before, {{"catalogue.htm",
                                            page_with({entry_of(newer),
                                                       entry_of(older, {.placeholder = true})})},
                                           {"cat", k_dir},
                                           {"cat/c.jpg", k_placeholder},
                                           {"cat/" + k_new + "c.jpg", jpeg("newer")}})},
         .complete = [](e2e_case& c) {
           const entry big = {"htm/thumb/" + k_old + "s.jpg",
                              jpeg(std::string(std::size_t{16} * 1024 * 1024, 'x'))};
           c.setup.before.push_back(big);
           c.expect.after.push_back(big);
         }});
  }
  {
    // cat/<N>C.JPG is cat/<N>c.jpg to Windows: there already, and kept. On POSIX it is another
    // name, and the thumbnail is copied beside it.
    const std::string a = row("a.htm", k_old, "a");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/a.htm", ""},
                                       {"htm/a.txt", a},
                                       {"htm/thumb", k_dir},
                                       {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                                       {"cat", k_dir},
                                       {"cat/" + k_old + "C.JPG", "the user's"}};
    cases.push_back({.what = "a thumbnail in cat in upper case is there on Windows",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = success({.rows = 1, .there = 1}),
                                .after = plus(before, {{"catalogue.htm", page_of({a})}})},
                     .platforms = runs_on::windows});
    cases.push_back({.what = "a thumbnail in cat in upper case is another name on POSIX",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = success({.rows = 1, .added = 1}),
                                .after = plus(before, {{"catalogue.htm", page_of({a})},
                                                       {"cat/" + k_old + "c.jpg", jpeg("a")}})},
                     .platforms = runs_on::posix});
  }
  return cases;
}

std::vector<e2e_case> page_cases() {
  std::vector<e2e_case> cases;
  const std::string r = row("a.htm", "", "a");
  const std::vector<entry> one = {{"htm", k_dir},
                                  {"htm/a.htm", ""},
                                  {"htm/a.txt", r},
                                  {"cat", k_dir},
                                  {"cat/c.jpg", k_placeholder}};
  cases.push_back(
      {.what = "the folder's own head.htm and tail.htm, and the old page replaced",
       .setup = {.before = plus(one, {{"head.htm", "HEAD\r\n"},
                                      {"tail.htm", "TAIL"},
                                      {"catalogue.htm", "the previous page"}}),
                 .input = "\n"},
       .expect = {.out = success({.rows = 1}),
                  .after = plus(one, {{"head.htm", "HEAD\r\n"},
                                      {"tail.htm", "TAIL"},
                                      {"catalogue.htm", "HEAD\r\n" + entry_of(r) + "TAIL"}})}});
  cases.push_back(
      {.what = "an empty htm folder makes an empty catalogue",
       .setup = {.before = {{"htm", k_dir}, {"catalogue.tmp", "someone's"}}, .input = "\n"},
       .expect = {.out = success({}),
                  .after = {{"htm", k_dir},
                            {"catalogue.tmp", "someone's"},
                            {"catalogue.htm", k_head + k_tail}}}});
  // Where the program looks for htm/: the folder it was started in, then its own folder, unless it
  // was given the folder as its argument; it names the folders it looked in, and the one it used
  // when that is its own. Here the program under test is in its build folder, which has no htm/,
  // or a copy of it is in the case's folder and started from the folder above.
  const std::vector<entry> no_htm = {{"a.htm", ""}, {"catalogue.htm", "old"}};
  const std::string no_htm_message = text(
      "　htm フォルダが見つかりません。このプログラムは、htm フォルダと同じ場所に置いて実行して"
      "ください。\n　探したフォルダ：\n");
  const std::string in = text("　　");
  const std::string end = text("\n");
  struct looking {
    const char* what;
    std::vector<entry> before;
    run_options run;
    std::string out;
  };
  const looking lookings[] = {
      {"no htm folder, here nor beside the program",
       no_htm,
       {},
       no_htm_message + in + k_work_path + end + in + k_program_path + end},
      {"no htm folder in the folder given, and no other looked in",
       no_htm,
       {.folder_as_argument = true},
       no_htm_message + in + k_work_path + end},
      {"started elsewhere, no htm folder there nor beside the program",
       no_htm,
       {.program_in_folder = true},
       no_htm_message + in + k_parent_path + end + in + k_work_path + end},
  };
  for (const looking& l : lookings) {
    cases.push_back({.what = l.what,
                     .setup = {.before = l.before, .input = "\n", .run = l.run},
                     .expect = {.out = k_intro + l.out, .status = 1, .after = l.before}});
  }
  {
    std::string out = success({.rows = 1});
    out.insert(k_intro.size(),
               text("　起動したフォルダに htm フォルダがないため、このプログラムのあるフォルダで"
                    "作成します：\n") +
                   in + k_work_path + end);
    cases.push_back(
        {.what = "started elsewhere, the catalogue is made beside the program",
         .setup = {.before = one, .input = "\n", .run = {.program_in_folder = true}},
         .expect = {.out = out, .after = plus(one, {{"catalogue.htm", page_of({r})}})}});
  }
  cases.push_back(
      {.what = "a head.htm that cannot be read stops before anything is written",
       .setup = {.before = plus(one, {{"head.htm", k_dir}}), .input = "\n"},
       .expect = {.out = k_intro + text("　head.htm を読み込めません。\n") + k_access_denied,
                  .status = 1,
                  .after = plus(one, {{"head.htm", k_dir}})}});
  cases.push_back({.what = "a read-only folder keeps the previous catalogue.htm",
                   .setup = {.before = plus(one, {{"catalogue.htm", "previous"}}),
                             .input = "\n",
                             .run = {.as_nobody = true, .read_only_folder = true}},
                   .expect = {.out = k_intro + k_catalogue_failed + k_access_denied,
                              .status = 1,
                              .after = plus(one, {{"catalogue.htm", "previous"}})},
                   .platforms = runs_on::posix,
                   .posix_only_because = "needs setpriv and POSIX permissions"});
  // Three blocks: the row, the placeholder and the old page; nothing left for the new page.
  cases.push_back({.what = "a full disk keeps the previous catalogue.htm",
                   .setup = {.before = plus(one, {{"catalogue.htm", "previous"}}),
                             .input = "\n",
                             .run = {.disk_blocks = 3, .free_blocks = 0}},
                   .expect = {.out = k_intro + k_catalogue_failed + k_disk_full,
                              .status = 1,
                              .after = plus(one, {{"catalogue.htm", "previous"}})}});
  cases.push_back(
      {.what = "a thumbnail that cannot be written stops the run",
       .setup = {.before = {{"htm", k_dir},
                            {"htm/a.htm", ""},
                            {"htm/a.txt", row("a.htm", k_old, "a")},
                            {"htm/thumb", k_dir},
                            {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                            {"catalogue.htm", "previous"}},
                 .input = "\n",
                 .run = {.disk_blocks = 3, .free_blocks = 0}},
       .expect = {
           .out = k_intro + text("　cat/" + k_old + "c.jpg に書き込めません。\n") + k_disk_full,
           .status = 1,
           .after = {{"htm", k_dir},
                     {"htm/a.htm", ""},
                     {"htm/a.txt", row("a.htm", k_old, "a")},
                     {"htm/thumb", k_dir},
                     {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                     {"catalogue.htm", "previous"},
                     {"cat", k_dir}}}});
  // head.htm and tail.htm in other letter cases: the folder's own on both builds, and a stop when
  // they cannot be read, as head.htm itself is.
  cases.push_back(
      {.what = "a HEAD.htm and a Tail.HTM in other letter cases are the folder's own",
       .setup = {.before = plus(one, {{"HEAD.htm", "HEAD\r\n"}, {"Tail.HTM", "TAIL"}}),
                 .input = "\n"},
       .expect = {.out = success({.rows = 1}),
                  .after = plus(one, {{"HEAD.htm", "HEAD\r\n"},
                                      {"Tail.HTM", "TAIL"},
                                      {"catalogue.htm", "HEAD\r\n" + entry_of(r) + "TAIL"}})}});
  cases.push_back(
      {.what = "a HEAD.htm that cannot be read stops the run",
       .setup = {.before = plus(one, {{"HEAD.htm", k_dir}}), .input = "\n"},
       .expect = {.out = k_intro + text("　head.htm を読み込めません。\n") + k_access_denied,
                  .status = 1,
                  .after = plus(one, {{"HEAD.htm", k_dir}})}});
  cases.push_back(
      {.what = "a head.htm that cannot be read is not passed over for a HEAD.htm",
       .setup = {.before = plus(one, {{"head.htm", k_dir}, {"HEAD.htm", "HEAD\r\n"}}),
                 .input = "\n"},
       .expect = {.out = k_intro + text("　head.htm を読み込めません。\n") + k_access_denied,
                  .status = 1,
                  .after = plus(one, {{"head.htm", k_dir}, {"HEAD.htm", "HEAD\r\n"}})},
       .platforms = runs_on::posix,
       .posix_only_because = "needs two names that differ only in letter case"});
  // A folder in catalogue.htm's place: the new page cannot replace it, and its temporary file goes.
  cases.push_back({.what = "a folder named catalogue.htm leaves no catalogue.tmp behind",
                   .setup = {.before = plus(one, {{"catalogue.htm", k_dir}}), .input = "\n"},
                   .expect = {.out = k_intro + k_catalogue_failed + k_access_denied,
                              .status = 1,
                              .after = plus(one, {{"catalogue.htm", k_dir}})}});
  // SIGINT the instant the new page is whole under its temporary name: the interrupt waits for the
  // rename, so no catalogue.tmp is left for later runs to step around. What was printed is still
  // in the program's buffer (the output is a pipe) and goes with the process.
  {
    e2e_case interrupted{
        .what = "an interrupt before the new page's rename leaves no catalogue.tmp",
        .setup = {.before = plus(one, {{"catalogue.htm", "the previous page"}}),
                  .input = "\n",
                  .run = {.environment = {"LD_PRELOAD=" MORIVANE_SHIM_PATH,
                                          "MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME=1"}}},
        .expect = {.out = "",
                   .status = -1,
                   .signal = SIGINT,
                   .after = plus(one, {{"catalogue.htm", page_of({r})}})},
        .platforms = runs_on::posix,
        .posix_only_because = "a preloaded library takes the program's rename()"};
    cases.push_back(interrupted);
  }
  // SIGINT the instant a thumbnail is created, empty, under its name (unnamed files refused, as on
  // macOS): the signal waits until the file is marked for removal, which it then is, so no empty
  // thumbnail is left for later runs to count as there.
  {
    const std::string with_image = row("x.htm", "1000000000004", "x");
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/x.htm", ""},
                                       {"htm/x.txt", with_image},
                                       {"htm/x_files", k_dir},
                                       {"htm/x_files/1000000000004s.jpg", jpeg("x")}};
    cases.push_back(interrupted_at_thumbnail(
        "an interrupt right after a thumbnail is created leaves none", before));
  }
  cases.push_back(
      {.what = "a file named cat stops the run: no cat folder can be made",
       .setup = {.before = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", r}, {"cat", "a file"}},
                 .input = "\n"},
       .expect = {
           .out = k_intro + text("　cat フォルダを作成できません。\n"),
           .status = 1,
           .after = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", r}, {"cat", "a file"}}}});
  return cases;
}

// Pages saved as one file carry their thumbnails inside: an MHTML archive as a part, a single-file
// HTML save as a data: URI in the opening post's <img>. The pages are those of facts_cases, their
// thumbnails' addresses as each kind of save writes them.
const std::string k_old_address = "http://may.2chan.net/b/res/12345.htm";
const std::string k_old_thumb = "http://may.2chan.net/b/thumb/1199145600123s.jpg";
const std::string k_new_address = "https://img.2chan.net/b/res/1350000000.htm";
const std::string k_new_thumb = "https://img.2chan.net/b/thumb/1762577000000s.jpg";

// The old table page with its thumbnail at `src`.
std::string old_page_showing(const std::string& src) {
  return replaced(old_table_page(), "old_files/1199145600123s.jpg", src);
}

// The div.thre page with its thumbnail at `src`, its image name `image`.
std::string new_page_showing(const std::string& src, const std::string& image = "1762577000000") {
  return replaced(replaced(k_div_thre_page, "new_files/1762577000000s.jpg", src), "1762577000000",
                  image);
}

// As a single-file HTML save writes a page: a comment with its address at the top, a style sheet
// with an image of its own, the opening post's thumbnail in a data: URI.
std::string single_file_page(const std::string& thumbnail, const std::string& type,
                             const std::string& image) {
  std::string data = base64_lines(thumbnail);
  data = replaced(data, "\r\n", "");
  const std::string page = new_page_showing("data:" + type + ";base64," + data, image);
  return replaced(page, "<!DOCTYPE html><html lang=\"ja\"><head>",
                  "<!DOCTYPE html> <html lang=\"ja\"><!--\n Page saved with SingleFile \n url: " +
                      k_new_address +
                      " \n saved date: Sat Nov 08 2025 13:50:00 GMT+0900\n--><head>"
                      "<style>body{background:url(data:image/jpeg;base64,/9j/4AAQ)}</style>");
}

const std::string k_png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

const std::string k_new_line = sjis("動画スレ") + "&#9829;";

// The facts the two pages show.
const shown k_old_facts = {
    .replies = "3", .board = "may/b", .thread = "12345", .board_name = "二次元裏"};
const shown k_new_facts = {.replies = "2",
                           .board = "img/b",
                           .thread = "1350000000",
                           .video = true,
                           .board_name = "二次元裏"};

std::vector<e2e_case> one_file_cases() {
  std::vector<e2e_case> cases;
  {
    // As Chromium saves: absolute addresses in the page, a style sheet and another post's
    // thumbnail before the opening post's. The old page has a row file, which wins for the row;
    // its thumbnail still comes out of its archive.
    const std::string edited = row("old.mhtml", "1199145600123", "edited");
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/video.mhtml",
         mhtml_archive(new_page_showing(k_new_thumb), k_new_address,
                       {{"text/css", "https://img.2chan.net/b/futaba.css", "body { color: red }"},
                        {"image/jpeg", "https://img.2chan.net/b/thumb/1762577000009s.jpg",
                         jpeg("another post's")},
                        {"image/jpeg", k_new_thumb, jpeg("video thumbnail")}})},
        {"htm/old.mhtml", mhtml_archive(old_page_showing(k_old_thumb), k_old_address,
                                        {{"image/jpeg", k_old_thumb, jpeg("old thumbnail")}})},
        {"htm/old.txt", edited}};
    const std::vector<entry> after = plus(
        before, {{"catalogue.htm",
                  page_with({entry_of(row("video.mhtml", "1762577000000", k_new_line), k_new_facts),
                             entry_of(edited, k_old_facts)})},
                 {"cat", k_dir},
                 {"cat/1762577000000c.jpg", jpeg("video thumbnail")},
                 {"cat/1199145600123c.jpg", jpeg("old thumbnail")}});
    const std::vector<entry> after_with_text = plus(after, text_of({k_new_posts, k_old_posts}));
    cases.push_back(
        {.what = "MHTML pages as Chromium saves them give their thumbnails' parts",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.rows = 1, .made = 1, .added = 2}), .after = after_with_text}});
    // The second run's text replaces the first's, which goes once the page names the new one.
    cases.push_back(
        {.what = "a second run over MHTML pages copies nothing",
         .setup = {.before = with_nonce(after_with_text, k_earlier_nonce), .input = "\n"},
         .expect = {.out = success({.rows = 1, .made = 1, .there = 2}), .after = after_with_text}});
  }
  {
    // As the older Windows browser saved: CR LF, a base64 page under a Shift-JIS charset, the
    // thumbnail's address relative in the page and absolute in its part.
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/old.mht", older_archive(old_page_showing("../thumb/1199145600123s.jpg"),
                                      k_old_address, {"image/jpeg", k_old_thumb, jpeg("mht")})}};
    cases.push_back(
        {.what = "an MHT page of the older browser gives its thumbnail's part",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 1, .added = 1}),
             .after = plus3(before,
                            {{"catalogue.htm",
                              page_with({entry_of(row("old.mht", "1199145600123", sjis("あけおめ")),
                                                  k_old_facts)})},
                             {"cat", k_dir},
                             {"cat/1199145600123c.jpg", jpeg("mht")}},
                            text_of({k_old_posts}))}});
  }
  {
    // Mail saved as .mht: the page's HTML part beside a text/plain one in a multipart/alternative
    // inside the multipart/related, its thumbnail after them. And the older browser's archive with
    // a byte outside the base64 alphabet ending each line of its page, which is ignored.
    std::string mail = mhtml_archive(new_page_showing(k_new_thumb), k_new_address,
                                     {{"image/jpeg", k_new_thumb, jpeg("mail thumbnail")}});
    mail = replaced(mail, "------B\r\nContent-Type: text/html\r\n",
                    "------B\r\nContent-Type: multipart/alternative; boundary=\"=_alt\"\r\n\r\n"
                    "--=_alt\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
                    "--=_alt\r\nContent-Type: text/html\r\n");
    mail = replaced(mail, "\r\n------B\r\nContent-Type: image/jpeg",
                    "\r\n--=_alt--\r\n------B\r\nContent-Type: image/jpeg");
    std::string marked = older_archive(old_page_showing("../thumb/1199145600123s.jpg"),
                                       k_old_address, {"image/jpeg", k_old_thumb, jpeg("marked")});
    const std::size_t page_at = marked.find("\r\n\r\n", marked.find("shift_jis")) + 4;
    const std::size_t page_end = marked.find("\r\n--", page_at);
    marked.replace(page_at, page_end - page_at,
                   replaced(marked.substr(page_at, page_end - page_at), "\r\n", "!\r\n"));
    const std::vector<entry> before = {
        {"htm", k_dir}, {"htm/mail.mht", mail}, {"htm/marked.mht", marked}};
    cases.push_back(
        {.what =
             "a page inside a multipart/alternative, and base64 with bytes outside its alphabet",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 2, .added = 2}),
             .after = plus(
                 before,
                 {{"catalogue.htm",
                   page_with({entry_of(row("mail.mht", "1762577000000", k_new_line), k_new_facts),
                              entry_of(row("marked.mht", "1199145600123", sjis("あけおめ")),
                                       k_old_facts)})},
                  {"cat", k_dir},
                  {"cat/1762577000000c.jpg", jpeg("mail thumbnail")},
                  {"cat/1199145600123c.jpg", jpeg("marked")}})}});
    add_text(cases, {k_new_posts, k_old_posts});
  }
  {
    // Single-file HTML: the data: URI of the opening post's <img> is decoded and copied; one whose
    // image is a PNG is refused as a copied one is, and its page named. The two are saves of two
    // threads, each an entry of its own.
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/single.html", single_file_page(jpeg("single"), "image/jpeg", "1762577000000")},
        {"htm/png.html", replaced(single_file_page(k_png, "image/png", "1762577000111"),
                                  "/res/1350000000.htm", "/res/1350000111.htm")}};
    cases.push_back(
        {.what = "single-file HTML gives its data: JPEG, and a data: PNG is refused and named",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 2, .added = 1, .missing = {"png.html"}}),
             .after =
                 plus(before, {{"catalogue.htm",
                                page_with({entry_of(row("png.html", "1762577000111", k_new_line),
                                                    {.placeholder = true,
                                                     .replies = "2",
                                                     .board = "img/b",
                                                     .thread = "1350000111",
                                                     .video = true,
                                                     .board_name = "二次元裏"}),
                                           entry_of(row("single.html", "1762577000000", k_new_line),
                                                    k_new_facts)})},
                               {"cat", k_dir},
                               {"cat/1762577000000c.jpg", jpeg("single")},
                               {"cat/c.jpg", k_placeholder}})}});
    add_text(cases, {k_new_posts, k_new_posts});
  }
  {
    // A thumbnail loaded lazily and never fetched is not in the archive: not found, the page
    // named and the placeholder shown. Another such page has it in htm/thumb/, an archiver's.
    const std::string kept_thumb = "https://img.2chan.net/b/thumb/1762577000222s.jpg";
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/lazy.mhtml",
         mhtml_archive(old_page_showing(k_old_thumb), k_old_address,
                       {{"image/jpeg", "http://may.2chan.net/b/thumb/1199145600124s.jpg",
                         jpeg("a reply's")}})},
        {"htm/kept.mhtml",
         mhtml_archive(new_page_showing(kept_thumb, "1762577000222"), k_new_address)},
        {"htm/thumb", k_dir},
        {"htm/thumb/1762577000222s.jpg", jpeg("archiver's")}};
    cases.push_back(
        {.what = "an MHTML page without its thumbnail's part shows the placeholder",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 2, .added = 1, .missing = {"lazy.mhtml"}}),
             .after = plus3(
                 before,
                 {{"catalogue.htm",
                   page_with({entry_of(row("kept.mhtml", "1762577000222", k_new_line), k_new_facts),
                              entry_of(row("lazy.mhtml", "1199145600123", sjis("あけおめ")),
                                       {.placeholder = true,
                                        .replies = "3",
                                        .board = "may/b",
                                        .thread = "12345",
                                        .board_name = "二次元裏"})})},
                  {"cat", k_dir},
                  {"cat/1762577000222c.jpg", jpeg("archiver's")},
                  {"cat/c.jpg", k_placeholder}},
                 text_of({k_new_posts, k_old_posts}))}});
  }
  {
    // Archives past the size up to which pages are read whole, read as far as their rows need:
    // one is read on to its thumbnail's part, after 8 MiB of another image; the other's lies
    // past the 16 MiB it is read on by, and is not found. Their replies are left out. Built only
    // when the case runs.
    e2e_case big{
        .what = "an archive past the limit is read on to its thumbnail's part, so far",
        .setup = {.before = {{"htm", k_dir}}, .input = "\n"},
        .expect = {.out = success({.made = 2, .added = 1, .missing = {"far.mhtml"}}),
                   .after = {{"htm", k_dir},
                             {"catalogue.htm",
                              page_with({entry_of(row("big.mhtml", "1762577000000", k_new_line),
                                                  {.board = "img/b",
                                                   .thread = "1350000000",
                                                   .video = true,
                                                   .board_name = "二次元裏",
                                                   .deleted = ""}),
                                         entry_of(
                                             row("far.mhtml", "1199145600123", sjis("あけおめ")),
                                             {.placeholder = true,
                                              .board = "may/b",
                                              .thread = "12345",
                                              .board_name = "二次元裏",
                                              .deleted = ""})})},
                             {"cat", k_dir},
                             {"cat/1762577000000c.jpg", jpeg("big")},
                             {"cat/c.jpg", k_placeholder},
                             text_of({k_new_posts, k_old_posts})[0],
                             text_of({k_new_posts, k_old_posts})[1]}},
        .complete = [](e2e_case& c) {
          const std::string mebibyte(std::size_t{1} << 20, 'x');
          std::string eight;
          std::string thirteen;
          for (int i = 0; i < 8; ++i) eight += mebibyte;
          for (int i = 0; i < 13; ++i) thirteen += mebibyte;
          const std::vector<entry> pages = {
              {"htm/big.mhtml",
               mhtml_archive(new_page_showing(k_new_thumb), k_new_address,
                             {{"image/jpeg", "https://img.2chan.net/b/src/1.jpg", jpeg(eight)},
                              {"image/jpeg", k_new_thumb, jpeg("big")},
                              {"image/jpeg", "https://img.2chan.net/b/src/2.jpg", jpeg(eight)}})},
              {"htm/far.mhtml",
               mhtml_archive(old_page_showing(k_old_thumb), k_old_address,
                             {{"image/jpeg", "http://may.2chan.net/b/src/1.jpg", jpeg(thirteen)},
                              {"image/jpeg", k_old_thumb, jpeg("far")}})}};
          for (const entry& e : pages) {
            c.setup.before.push_back(e);
            c.expect.after.push_back(e);
            c.setup.modified.emplace_back(e.name, k_saved_seconds);
          }
        }};
    cases.push_back(big);
  }
  {
    // SIGINT the instant the thumbnail out of an archive is created, empty, under its name
    // (unnamed files refused, as on macOS): it goes again, as a copied one does.
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/old.mhtml", mhtml_archive(old_page_showing(k_old_thumb), k_old_address,
                                        {{"image/jpeg", k_old_thumb, jpeg("old thumbnail")}})}};
    cases.push_back(interrupted_at_thumbnail(
        "an interrupt right after a thumbnail out of an archive is created leaves none", before));
  }
  return cases;
}

// The one-file saves of a board extension and of older MHT savers, made by tests/one_file_saves.h:
// the extension's self-contained .html keeps each image in a <template> after the posts, its
// <img src> empty or naming the template by id, its charset forced to UTF-8 ahead of the board's
// Shift-JIS; the older saver's MHT has its page in 8bit Shift-JIS, with a charset in its part or
// none, and its title in an ISO-2022-JP Subject, which nothing shows.
std::vector<e2e_case> saver_cases() {
  std::vector<e2e_case> cases;
  {
    // The div.thre page as the board serves it: its own charset Shift-JIS, its thumbnails at their
    // addresses, a reply's too, whose template comes first.
    const std::string reply_thumb = "https://img.2chan.net/b/thumb/1762577000009s.jpg";
    const std::string served = replaced(
        replaced(replaced(k_div_thre_page, "<meta charset=\"utf-8\">",
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=Shift_JIS\">"),
                 "new_files/1762577000000s.jpg", k_new_thumb),
        "<span class=\"cno\">No.1350000001</span>",
        "<span class=\"cno\">No.1350000001</span><a "
        "href=\"https://img.2chan.net/b/src/1762577000009.jpg\" target=\"_blank\"><img src=\"" +
            reply_thumb + "\" border=\"0\" align=\"left\"></a>");
    // Each page a thread of its own, numbered after its image (1762577000111: 1350000111), so
    // that each is an entry.
    const auto saved = [&](const std::string& image, template_reference reference) {
      const std::string thread = "1350" + image.substr(7);
      const std::string page =
          replaced(replaced(served, "/res/1350000000.htm", "/res/" + thread + ".htm"),
                   "1762577000000", image);
      return template_embedded_page(
          page,
          {{reply_thumb, jpeg("reply")},
           {replaced(k_new_thumb, "1762577000000", image), jpeg("template " + image)}},
          reference);
    };
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/by_name.html", saved("1762577000000", template_reference::empty_src)},
        {"htm/by_id.html", saved("1762577000111", template_reference::src_by_id)}};
    const std::vector<entry> after = plus(
        before,
        {{"catalogue.htm",
          page_with({entry_of(row("by_id.html", "1762577000111", k_new_line),
                              thread_facts(k_new_facts, "1350000111")),
                     entry_of(row("by_name.html", "1762577000000", k_new_line), k_new_facts)})},
         {"cat", k_dir},
         {"cat/1762577000000c.jpg", jpeg("template 1762577000000")},
         {"cat/1762577000111c.jpg", jpeg("template 1762577000111")}});
    const std::vector<entry> after_with_text = plus(after, text_of({k_new_posts, k_new_posts}));
    cases.push_back(
        {.what = "the extension's one-file pages give the thumbnails their templates hold",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 2, .added = 2}), .after = after_with_text}});
    cases.push_back(
        {.what = "a second run over the extension's pages copies nothing",
         .setup = {.before = with_nonce(after_with_text, k_earlier_nonce), .input = "\n"},
         .expect = {.out = success({.made = 2, .there = 2}), .after = after_with_text}});
  }
  {
    // The old table page saved by the older saver, its thumbnail at its address, with a charset
    // in its part and without one (the page's own then says Shift-JIS); the Subject in two
    // encoded words on two lines.
    const auto jis = [](const std::string& utf8) {
      return iconv_text(utf8, "ISO-2022-JP", "UTF-8") + "\x1B(B";
    };
    const std::vector<std::string> subject = {jis("二次元裏"), jis("＠ふたば")};
    const std::vector<archive_file> files = {
        {"image/jpeg", "http://may.2chan.net/b/thumb/1199145600124s.jpg", jpeg("a reply's")},
        {"image/jpeg", k_old_thumb, jpeg("8bit")}};
    const std::string page = old_page_showing(k_old_thumb);
    const std::vector<entry> before = {
        {"htm", k_dir},
        {"htm/sjis.mht", eight_bit_archive(page, k_old_address, "shift_jis", subject, files)},
        // Another thread's, so that each is an entry.
        {"htm/plain.mht",
         eight_bit_archive(replaced(page, "/res/12345.htm", "/res/12399.htm"),
                           replaced(k_old_address, "12345", "12399"), "", subject, files)}};
    const std::string line = sjis("あけおめ");
    cases.push_back(
        {.what = "older savers' 8bit Shift-JIS MHT pages give their rows and thumbnail",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             // One thumbnail the two pages share, which this run wrote: added, and not there.
             .out = success({.made = 2, .added = 1}),
             .after = plus3(
                 before,
                 {{"catalogue.htm",
                   page_with({entry_of(row("plain.mht", "1199145600123", line),
                                       thread_facts(k_old_facts, "12399")),
                              entry_of(row("sjis.mht", "1199145600123", line), k_old_facts)})},
                  {"cat", k_dir},
                  {"cat/1199145600123c.jpg", jpeg("8bit")}},
                 text_of({k_old_posts, k_old_posts}))}});
  }
  return cases;
}

// The search's text: what a post says stays text in its script, a run that cannot write it keeps
// the page it had, and the text of earlier runs goes once the page names the new one.
std::vector<e2e_case> text_cases() {
  std::vector<e2e_case> cases;
  const std::string previous_page =
      with_nonce({{"", page_with({})}}, k_earlier_nonce)[0].content.bytes;
  const std::string previous_text =
      "catalogue_text(\"" + k_earlier_nonce + "\",1,1,0,1,function(){/*\x04*/});\r\n";
  {
    // A UTF-8 post that tries to end the comment it is written in, the script, a string and a
    // line, and to open a tag.
    const std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body>No.77<blockquote>*/&lt;/script&gt;"
        "&lt;img src=x onerror=alert(1)&gt;<br>\"\\\xE2\x80\xA8\xE2\x80\xA9&amp;lt;*/"
        "</blockquote></body></html>";
    const std::vector<entry> before = {{"htm", k_dir}, {"htm/a.htm", page}};
    cases.push_back(
        {.what = "what a post says is text in its script, whatever it says",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.made = 1}),
             .after = plus(
                 before,
                 {{"catalogue.htm",
                   page_with({entry_of(row("a.htm", "",
                                           "*/&lt;/script&gt;&lt;img "
                                           "src=x onerror=alert(1)&gt;"),
                                       {.placeholder = true, .replies = "0", .thread = "77"})})},
                  {"cat", k_dir},
                  {"cat/c.jpg", k_placeholder},
                  {"cat/text", k_dir},
                  {"cat/text/" + k_nonce_mark + "-0001.js",
                   text_file(
                       "catalogue_text(\"" + k_nonce_mark +
                       "\",1,1,0,1,function(){/*\x04"
                       "77\x01\x01*\x03/</script><img src=x onerror=alert(1)>\n\"\\\xE2\x80\xA8"
                       "\xE2\x80\xA9&lt;*\x03/*/});\r\n")}})}});
  }
  {
    // cat/text is a file: the run stops before the page, which stays with the text it names.
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/a.htm", "<blockquote>a</blockquote>"},
                                       {"catalogue.htm", previous_page},
                                       {"cat", k_dir},
                                       {"cat/text", "a file"}};
    cases.push_back({.what = "a run that cannot write the text keeps the page it had",
                     .setup = {.before = before, .input = "\n"},
                     .expect = {.out = k_intro + text("　cat/text に書き込めません。\n"),
                                .status = 1,
                                .after = plus(before, {{"cat/c.jpg", k_placeholder}})}});
  }
  {
    // The set the last page named goes, and one a stopped run left; whatever else cat/text holds
    // stays, a folder or a file named like a chunk but for its form among them.
    const std::string stopped = "ffffffffffffffffffffffffffffffff";
    const std::vector<entry> kept = {{"htm", k_dir},
                                     {"htm/a.htm", "<blockquote>a</blockquote>"},
                                     {"cat", k_dir},
                                     {"cat/c.jpg", k_placeholder},
                                     {"cat/text", k_dir},
                                     {"cat/text/notes.txt", "mine"},
                                     {"cat/text/" + stopped + "-01.js", "not a chunk's name"},
                                     {"cat/text/" + stopped + "-0009.js", k_dir}};
    cases.push_back(
        {.what = "the text of earlier runs goes once the page names the new one",
         .setup = {.before =
                       plus(kept, {{"catalogue.htm", previous_page},
                                   {"cat/text/" + k_earlier_nonce + "-0001.js", previous_text},
                                   {"cat/text/" + stopped + "-0001.js", "a stopped run's"}}),
                   .input = "\n"},
         .expect = {.out = success({.made = 1}),
                    .after = plus3(kept,
                                   {{"catalogue.htm",
                                     page_with({entry_of(row("a.htm", "", "a"),
                                                         {.placeholder = true, .replies = "0"})})}},
                                   {text_of({posts_of({{"", "", "a"}})})[1]})}});
  }
  {
    // Under a limit of address space the pages are read and the chunks made with no workers.
    const std::vector<entry> before = {{"htm", k_dir}, {"htm/a.htm", "<blockquote>a</blockquote>"}};
    cases.push_back(
        {.what = "the text written under a limit of address space",
         .setup = {.before = before,
                   .input = "\n",
                   .run = {.address_space_limit = std::uint64_t{1} << 30}},
         .expect = {.out = success({.made = 1}),
                    .after = plus3(before,
                                   {{"catalogue.htm",
                                     page_with({entry_of(row("a.htm", "", "a"),
                                                         {.placeholder = true, .replies = "0"})})},
                                    {"cat", k_dir},
                                    {"cat/c.jpg", k_placeholder}},
                                   text_of({posts_of({{"", "", "a"}})}))},
         .platforms = runs_on::posix,
         .posix_only_because = "Wine cannot start under a limit of address space"});
  }
  return cases;
}

// Folders inside htm/, as thread savers and archivers leave them: every page of the tree read, its
// link and its thumbnail from its own folder; a page's _files folder and what lies deeper than
// eight folders left out, and links never followed.
std::vector<e2e_case> tree_cases() {
  std::vector<e2e_case> cases;
  // A third thread, of its own number and image, in the old layout.
  const std::string third_page =
      replaced(replaced(old_table_page(), "12345", "20001"), "1199145600123", "1262304000123");
  const std::string deep = "htm/1/2/3/4/5/6/7/8";
  const std::vector<entry> layouts = {
      {"htm", k_dir},
      {"htm/top.htm", ""},
      // <server>/<board>/<thread>.html, the thumbnail in the board's thumb/; the page's _files
      // folder holds a page of its own, which is the page's file, not a page.
      {"htm/may.2chan.net", k_dir},
      {"htm/may.2chan.net/b", k_dir},
      {"htm/may.2chan.net/b/12345.html", old_table_page()},
      {"htm/may.2chan.net/b/thumb", k_dir},
      {"htm/may.2chan.net/b/thumb/1199145600123s.jpg", jpeg("server board")},
      {"htm/may.2chan.net/b/12345_files", k_dir},
      {"htm/may.2chan.net/b/12345_files/frame.htm", "<a href=\"src/1718000000001.jpg\">x</a>"},
      // <board>/<thread>/index.htm, the thumbnail in the thread's thumbs/.
      {"htm/b", k_dir},
      {"htm/b/1350000000", k_dir},
      {"htm/b/1350000000/index.htm", k_div_thre_page},
      {"htm/b/1350000000/thumbs", k_dir},
      {"htm/b/1350000000/thumbs/1762577000000s.jpg", jpeg("board thread")},
      // <thread>/<thread>.html with images/ and thumbs/ beside it.
      {"htm/20001", k_dir},
      {"htm/20001/20001.html", third_page},
      {"htm/20001/images", k_dir},
      {"htm/20001/images/1262304000123.jpg", jpeg("image")},
      {"htm/20001/thumbs", k_dir},
      {"htm/20001/thumbs/1262304000123s.jpg", jpeg("thread")},
      // A folder's name in Japanese and with markup and URL characters: each name of the link
      // encoded as a page's name is.
      {"htm/ねこ & #", k_dir},
      {"htm/ねこ & #/a.htm", ""},
      // Eight folders deep is read, nine is not.
      {"htm/1", k_dir},
      {"htm/1/2", k_dir},
      {"htm/1/2/3", k_dir},
      {"htm/1/2/3/4", k_dir},
      {"htm/1/2/3/4/5", k_dir},
      {"htm/1/2/3/4/5/6", k_dir},
      {"htm/1/2/3/4/5/6/7", k_dir},
      {deep, k_dir},
      {deep + "/eight.htm", ""},
      {deep + "/9", k_dir},
      {deep + "/9/nine.htm", ""}};
  const std::string empty_entries = entry_of(row("1/2/3/4/5/6/7/8/eight.htm", "", "")) +
                                    entry_of(row("top.htm", "", "")) +
                                    entry_of(row(sjis("ねこ") + " &amp; %23/a.htm", "", ""));
  const std::string layout_entries =
      entry_of(row("b/1350000000/index.htm", "1762577000000", sjis("動画スレ") + "&#9829;"),
               {.replies = "2",
                .board = "img/b",
                .thread = "1350000000",
                .video = true,
                .board_name = "二次元裏"}) +
      entry_of(row("20001/20001.html", "1262304000123", sjis("あけおめ")),
               {.replies = "3", .board = "may/b", .thread = "20001", .board_name = "二次元裏"}) +
      entry_of(row("may.2chan.net/b/12345.html", "1199145600123", sjis("あけおめ")),
               {.replies = "3", .board = "may/b", .thread = "12345", .board_name = "二次元裏"});
  const std::vector<entry> thumbnails = {{"cat", k_dir},
                                         {"cat/1762577000000c.jpg", jpeg("board thread")},
                                         {"cat/1262304000123c.jpg", jpeg("thread")},
                                         {"cat/1199145600123c.jpg", jpeg("server board")},
                                         {"cat/c.jpg", k_placeholder}};
  cases.push_back(
      {.what = "pages in folders of each layout, with their thumbnails, eight folders deep",
       .setup = {.before = layouts, .input = "\n"},
       .expect = {
           .out = success({.made = 6, .added = 3}),
           .after = plus(plus(layouts, thumbnails),
                         {{"catalogue.htm", page_with({layout_entries + empty_entries})}})}});
  add_text(cases, {k_new_posts,
                   posts_of({{"20001", "08/01/01(火)09:00:00", "あけおめ\nことよろ"},
                             {"12346", "", "おめ"},
                             {"12347", "", "ことよろ"},
                             {"12348", "", "三"}}),
                   k_old_posts, k_no_posts, k_no_posts, k_no_posts});
  {
    // A row file in htm/ whose links name a page in a folder below it is that page's row, and
    // wins over it; the page still gives the facts.
    const std::string mine = row("sub/a.htm", "1762577000000", "my own line");
    const std::vector<entry> before = {{"htm", k_dir},     {"htm/mine.txt", mine},
                                       {"htm/sub", k_dir}, {"htm/sub/a.htm", k_div_thre_page},
                                       {"cat", k_dir},     {"cat/1762577000000c.jpg", "kept"}};
    cases.push_back(
        {.what = "a row file for a page in a folder below htm wins over the page",
         .setup = {.before = before, .input = "\n"},
         .expect = {
             .out = success({.rows = 1, .there = 1}),
             .after = plus(before, {{"catalogue.htm",
                                     page_with({entry_of(mine, {.replies = "2",
                                                                .board = "img/b",
                                                                .thread = "1350000000",
                                                                .video = true,
                                                                .board_name = "二次元裏"})})}})}});
    add_text(cases, {k_new_posts});
  }
  {
    // A folder named in bytes of no encoding: its name percent-encoded in the link, the page's own
    // name in the folder still in Shift-JIS.
    const std::vector<entry> before = {
        {"htm", k_dir}, {"htm/\xFF\xFE", k_dir}, {"htm/\xFF\xFE/ねこ.htm", "<blockquote>x"}};
    cases.push_back(
        {.what = "a folder named in no encoding keeps its page's name in Shift-JIS in the link",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 1}),
                    .after =
                        plus(before,
                             {{"catalogue.htm",
                               page_with({entry_of(row("%FF%FE/" + sjis("ねこ") + ".htm", "", "x"),
                                                   {.replies = "0"})})},
                              {"cat", k_dir},
                              {"cat/c.jpg", k_placeholder}})},
         .platforms = runs_on::posix,
         .posix_only_because = "a Windows name is always text"});
    add_text(cases, {posts_of({{"", "", "x"}})});
  }
  {
    // Links to folders never followed: one that leads back up (a loop), one to a folder outside
    // htm/, one back up from a folder below it. htm/'s own entries stay as they were read before
    // there were folders: its page that is a link is read.
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/a.htm", ""},
                                       {"htm/same.htm", link_to("a.htm")},
                                       {"htm/back", link_to(".")},
                                       {"htm/away", link_to("../outside")},
                                       {"htm/sub", k_dir},
                                       {"htm/sub/b.htm", ""},
                                       {"htm/sub/up", link_to("..")},
                                       {"outside", k_dir},
                                       {"outside/c.htm", ""}};
    cases.push_back(
        {.what = "links to folders in htm's tree are not followed, so a loop is read once",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 3}),
                    .after = plus(before, {{"catalogue.htm",
                                            page_of({row("a.htm", "", ""), row("same.htm", "", ""),
                                                     row("sub/b.htm", "", "")})},
                                           {"cat", k_dir},
                                           {"cat/c.jpg", k_placeholder}})}});
  }
  {
    // A link to a page in a folder below htm/ is not read either.
    const std::vector<entry> before = {{"htm", k_dir},
                                       {"htm/sub", k_dir},
                                       {"htm/sub/b.htm", ""},
                                       {"htm/sub/copy.htm", link_to("b.htm")},
                                       {"htm/sub/out.htm", link_to("../../outside.htm")},
                                       {"outside.htm", ""}};
    cases.push_back(
        {.what = "a link to a page in a folder below htm is not read",
         .setup = {.before = before, .input = "\n"},
         .expect = {.out = success({.made = 1}),
                    .after = plus(before, {{"catalogue.htm", page_of({row("sub/b.htm", "", "")})},
                                           {"cat", k_dir},
                                           {"cat/c.jpg", k_placeholder}})},
         .platforms = runs_on::posix,
         .posix_only_because = "Wine lists a symbolic link to a file as the file, where Windows "
                               "lists a reparse point"});
  }
  return cases;
}

// The nonce in the page's policy is the one its text is named by and calls with, and each run
// makes its own.
TEST(catalogue_text, the_page_and_its_text_share_a_nonce_of_their_own_run) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  scratch folder;
  fs::create_directory(folder.work / "htm");
  write_file(folder.work / "htm/a.htm", "<blockquote>a</blockquote>");
  std::vector<std::string> nonces;
  for (int run = 0; run < 2; ++run) {
    const run_result result = run_program({}, "\n", folder.work);
    ASSERT_EQ(result.status, 0);
    const std::string page = read_file(folder.work / "catalogue.htm");
    const std::size_t at = page.find("script-src 'nonce-");
    ASSERT_NE(at, std::string::npos);
    const std::string nonce = page.substr(at + 18, 32);
    EXPECT_EQ(masked_nonces(nonce), k_nonce_mark) << nonce;
    const fs::path chunk = folder.work / "cat/text" / (nonce + "-0001.js");
    ASSERT_TRUE(fs::exists(chunk)) << nonce;
    EXPECT_NE(read_file(chunk).find(text_file("catalogue_text(\"" + nonce + "\",").substr(2)),
              std::string::npos);
    std::size_t chunks = 0;
    for (const auto& unused : fs::directory_iterator(folder.work / "cat/text")) {
      (void)unused;
      ++chunks;
    }
    EXPECT_EQ(chunks, 1U) << "the last run's text is gone";
    nonces.push_back(nonce);
  }
  EXPECT_NE(nonces[0], nonces[1]);
}

// One entry per thread: the saves of a thread, known by its board and number, in one entry that
// shows the latest and links every save; saves without a number each an entry of their own.
std::vector<e2e_case> thread_cases() {
  std::vector<e2e_case> cases;
  // The current layout's thread with one reply more, and with one fewer.
  const std::string three_replies =
      replaced(k_div_thre_page, "</table>\n</div>",
               "</table>\n<table border=\"0\"><tr><td class=\"rtd\"><span class=\"cno\">"
               "No.1350000003</span><blockquote>3</blockquote></td></tr></table>\n</div>");
  const std::string one_reply =
      replaced(k_div_thre_page, "<blockquote class=\"x\">ok</blockquote>", "");
  const std::string edited = row("a (1).htm", "1762577000000", "edited by hand");
  const std::vector<entry> before = {
      {"htm", k_dir},
      // A thread saved three times: twice by a browser, the later " (1)" with more replies and
      // a row file, once by a thread saver, earlier, whose folder has the thumbnail.
      {"htm/a.htm", k_div_thre_page},
      {"htm/a (1).htm", three_replies},
      {"htm/a (1).txt", edited},
      {"htm/b", k_dir},
      {"htm/b/1350000000", k_dir},
      {"htm/b/1350000000/index.htm", one_reply},
      {"htm/b/1350000000/thumbs", k_dir},
      {"htm/b/1350000000/thumbs/1762577000000s.jpg", jpeg("saver's")},
      // A thread saved twice alike: the first in catalogue order is shown, and its thumbnail is
      // the other's _files folder's.
      {"htm/old.htm", old_table_page()},
      {"htm/old (1).htm", old_table_page()},
      {"htm/old_files", k_dir},
      {"htm/old_files/1199145600123s.jpg", jpeg("old")},
      // Pages that do not tell their thread: each its own entry, though alike.
      {"htm/x.htm", "<blockquote>same</blockquote>"},
      {"htm/x (1).htm", "<blockquote>same</blockquote>"}};
  e2e_case c{
      .what = "saves of one thread are one entry that shows the latest and lists them all",
      .setup = {.before = before, .input = "\n"},
      .expect = {
          .out = success({.rows = 1, .made = 6, .threads = 4, .added = 2}),
          .after = plus(
              before,
              {{"catalogue.htm",
                page_with(
                    {entry_of(
                         edited,
                         {.replies = "3",
                          .board = "img/b",
                          .thread = "1350000000",
                          .video = true,
                          .saved = "1762663400000",
                          .saved_text = "25/11/09",
                          .board_name = "二次元裏",
                          .saves = "3",
                          .saves_list = "保存3件：<a href=\"./htm/a (1).htm\">25/11/09 3レス</a>、"
                                        "<a href=\"./htm/a.htm\">25/11/08 2レス</a>、"
                                        "<a href=\"./htm/b/1350000000/index.htm\">"
                                        "25/11/07 1レス</a>"}),
                     entry_of(row("old (1).htm", "1199145600123", sjis("あけおめ")),
                              {.replies = "3",
                               .board = "may/b",
                               .thread = "12345",
                               .board_name = "二次元裏",
                               .saves = "2",
                               .saves_list =
                                   "保存2件：<a href=\"./htm/old (1).htm\">25/11/08 3レス</a>、"
                                   "<a href=\"./htm/old.htm\">25/11/08 3レス</a>"}),
                     entry_of(row("x (1).htm", "", "same"), {.replies = "0"}),
                     entry_of(row("x.htm", "", "same"), {.replies = "0"})})},
               {"cat", k_dir},
               {"cat/1762577000000c.jpg", jpeg("saver's")},
               {"cat/1199145600123c.jpg", jpeg("old")},
               {"cat/c.jpg", k_placeholder}})}};
  c.setup.modified = {{"htm/a (1).htm", 1762663400}, {"htm/b/1350000000/index.htm", 1762500000}};
  cases.push_back(c);
  add_text(cases, {posts_of({{"1350000000", "25/11/08(土)13:43:20", "動画スレ♥\n見て"},
                             {"1350000001", "", "いいね"},
                             {"1350000002", "", "ok"},
                             {"1350000003", "", "3"}}),
                   k_old_posts, posts_of({{"", "", "same"}}), posts_of({{"", "", "same"}})});
  return cases;
}

// Ctrl+C while the thumbnails are copied (SIGINT; Wine makes it the console's Ctrl+C for the .exe,
// which then ends with 0xC000013A): every thumbnail in cat/ is whole, never an empty or partial
// file that every later run would count as there.
TEST(catalogue_interruption, while_thumbnails_are_copied) {
  expect_program();
  if (testing::Test::HasFatalFailure()) return;
  const int pages = g_windows ? 3000 : 20000;
  scratch folder;
  const fs::path htm = folder.work / "htm";
  fs::create_directory(htm);
  std::map<std::string, std::string> thumbnail_of;  // cat/ name -> its bytes
  for (int i = 1; i <= pages; ++i) {
    char base[16];
    std::snprintf(base, sizeof base, "p%05d", i);
    const std::string image = std::to_string(std::int64_t{1000000000000} + i);
    write_file(htm / (std::string(base) + ".htm"), "");
    write_file(htm / (std::string(base) + ".txt"), row(std::string(base) + ".htm", image, "x"));
    fs::create_directory(htm / (std::string(base) + "_files"));
    const std::string bytes = jpeg(std::string(8192, 'j') + base);
    write_file(htm / (std::string(base) + "_files") / (image + "s.jpg"), bytes);
    thumbnail_of[image + "c.jpg"] = bytes;
  }
  bool signalled = false;
  run_options run;
  run.while_running = [&](pid_t pid, const fs::path& work) {
    if (signalled || !fs::is_directory(work / "cat")) return;
    std::size_t copied = 0;
    for (const auto& unused : fs::directory_iterator(work / "cat")) {
      (void)unused;
      ++copied;
    }
    if (copied >= 50) {
      kill(pid, SIGINT);
      signalled = true;
    }
  };
  const run_result result = run_program(run, "\n", folder.work);
  ASSERT_TRUE(signalled) << "the run ended before the signal";
  EXPECT_FALSE(result.timed_out);
  if (g_windows) {
    EXPECT_EQ(result.status, 0xC000013A & 0xff);
  } else {
    EXPECT_EQ(result.signal, SIGINT);
  }
  std::size_t copied = 0;
  for (const auto& e : fs::directory_iterator(folder.work / "cat")) {
    const std::string name = e.path().filename().string();
    const std::string bytes = read_file(e.path());
    if (name == "c.jpg") {
      EXPECT_EQ(bytes, k_placeholder);
      continue;
    }
    ASSERT_TRUE(thumbnail_of.contains(name)) << name;
    EXPECT_EQ(bytes.size(), thumbnail_of[name].size()) << name;
    EXPECT_TRUE(bytes == thumbnail_of[name]) << name << " is not the whole thumbnail";
    ++copied;
  }
  EXPECT_LT(copied, static_cast<std::size_t>(pages)) << "the signal came after the last thumbnail";
  EXPECT_FALSE(fs::exists(folder.work / "catalogue.htm"));
}

}  // namespace

MORIVANE_E2E_CASES(rows, dated(rows_cases()));
MORIVANE_E2E_CASES(facts, dated(facts_cases()));
MORIVANE_E2E_CASES(thumbnails, dated(thumbnail_cases()));
MORIVANE_E2E_CASES(page, dated(page_cases()));
MORIVANE_E2E_CASES(one_file, dated(one_file_cases()));
MORIVANE_E2E_CASES(savers, dated(saver_cases()));
MORIVANE_E2E_CASES(text, dated(text_cases()));
MORIVANE_E2E_CASES(tree, dated(tree_cases()));
MORIVANE_E2E_CASES(threads, dated(thread_cases()));
