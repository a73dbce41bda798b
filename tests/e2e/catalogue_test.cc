// End-to-end tests of the catalogue program, morivane-catalogue, with the same harness as the
// tool's: each case is a folder that holds htm/ (and perhaps cat/, head.htm, an old catalogue.htm),
// the program runs there, and every byte it printed and every entry of the folder afterwards, in
// htm/ and cat/ too, is compared.
#include "case_name.h"
#include "catalogue/placeholder_jpeg.h"
#include "harness.h"

using namespace harness;  // NOLINT(google-build-using-namespace): the harness is this file's
                          // vocabulary

namespace {

// The kit's head.htm and tail.htm are the program's own head and tail, byte for byte: a folder
// without them gets exactly these.
const std::string k_head = read_file(fs::path(MORIVANE_SOURCE_DIR) / "docs/catalogue/head.htm");
const std::string k_tail = read_file(fs::path(MORIVANE_SOURCE_DIR) / "docs/catalogue/tail.htm");
const std::string k_placeholder(reinterpret_cast<const char*>(k_placeholder_jpeg),
                                sizeof k_placeholder_jpeg);

const std::string k_intro = text(
    "\n　　/// Morivane カタログ作成 ///\n\n"
    "　htm フォルダの行ファイルとサムネイルから、catalogue.htm を作ります。\n\n");
const std::string k_written = text("　カタログを catalogue.htm に書きました。\n") + k_closing;

// A thumbnail as the board serves it: what makes it a JPEG is its first three bytes.
std::string jpeg(const std::string& tag) { return "\xFF\xD8\xFF\xE0" + tag; }

const std::string k_new = "1718000000003";
const std::string k_mid = "1718000000002";
const std::string k_old = "1718000000001";

struct counts {
  int rows = 0;
  int added = 0;
  int there = 0;
  std::vector<std::string> missing{};  // the pages, as UTF-8
  int older = 0;
  int stale = 0;
  int not_rows = 0;
};

std::string report(const counts& c) {
  std::string out = "　" + std::to_string(c.rows) + " 件のスレをカタログに入れました。\n";
  if (c.older > 0) {
    out += "　同じページの古い行ファイル " + std::to_string(c.older) +
           " 個は使いませんでした（新しいほうを使います）。\n";
  }
  if (c.stale > 0) {
    out += "　ページが htm フォルダにない行ファイル " + std::to_string(c.stale) +
           " 個は入れませんでした。\n";
  }
  if (c.not_rows > 0) {
    out += "　行ファイルではない .txt ファイル " + std::to_string(c.not_rows) +
           " 個はそのままにしました。\n";
  }
  out += "　サムネイル: 追加 " + std::to_string(c.added) + " 個、既にあったもの " +
         std::to_string(c.there) + " 個、見つからないもの " + std::to_string(c.missing.size()) +
         " 個\n";
  if (!c.missing.empty() && c.missing.size() <= 20) {
    out += "　サムネイルが見つからなかったページ:\n";
    for (const std::string& page : c.missing) out += "　　" + page + "\n";
  }
  return k_intro + text(out);
}

std::string success(const counts& c) { return report(c) + k_written; }

std::string page_of(const std::vector<std::string>& rows) {
  std::string bytes = k_head;
  for (const std::string& r : rows) bytes += r;
  return bytes + k_tail;
}

const std::string k_catalogue_failed =
    text("　catalogue.htm を書けません。前の catalogue.htm はそのまま残っています。\n");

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
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 5, .added = 3}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({b, c, a, d, e})},
                                            {"cat", k_dir},
                                            {"cat/" + k_new + "c.jpg", jpeg("b")},
                                            {"cat/" + k_mid + "c.jpg", jpeg("c")},
                                            {"cat/" + k_old + "c.jpg", jpeg("a")},
                                            {"cat/c.jpg", k_placeholder}})});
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
         .before = before,
         .input = "\n",
         .out = success({.rows = 1, .there = 0, .older = 2, .stale = 1, .not_rows = 3}),
         .status = 0,
         .after = plus(before, {{"catalogue.htm", page_of({third})}})});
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
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 2, .there = 2}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({r2, r1})}})});
  }
  {
    // A link with a quote in it would end the attribute early in the page: such a row is none of
    // the tool's, whatever page it names, and stays out as a .txt file that holds no row.
    std::string quoted = row("a.htm\" title=\"x", "", "quote");
    const std::vector<entry> before = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", quoted}};
    cases.push_back({.what = "a row whose link holds a quote is no row",
                     .before = before,
                     .input = "\n",
                     .out = success({.not_rows = 1}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({})}})});
  }
  return cases;
}

std::vector<e2e_case> thumbnail_cases() {
  std::vector<e2e_case> cases;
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
    const std::string page = page_of({x, y, z, w});
    const std::vector<entry> after = plus(before, {{"catalogue.htm", page},
                                                   {"cat/1000000000004c.jpg", jpeg("from x_files")},
                                                   {"cat/1000000000003c.jpg", jpeg("y")}});
    cases.push_back({.what = "thumbnails from both layouts, a non-JPEG refused, cat/ kept",
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 4, .added = 2, .there = 1, .missing = {"z.htm"}}),
                     .status = 0,
                     .after = after});
    // The same folder again: nothing to copy, the same page.
    std::vector<entry> again = after;
    again.push_back({"htm/thumb/1000000000002s.jpg", "still no JPEG"});
    cases.push_back({.what = "a second run copies nothing and makes the same page",
                     .before = again,
                     .input = "\n",
                     .out = success({.rows = 4, .there = 3, .missing = {"z.htm"}}),
                     .status = 0,
                     .after = again});
  }
  {
    // More pages without a thumbnail than the console lists: they go into a file of their own,
    // under a name no file has.
    std::vector<entry> before = {{"htm", k_dir},
                                 {"missing-thumbnails.txt", "an earlier list"},
                                 {"cat", k_dir},
                                 {"cat/c.jpg", k_placeholder}};
    std::vector<std::string> rows;
    std::string list;
    for (int i = 0; i < 21; ++i) {
      const std::string name = "p" + std::to_string(100 + i);
      const std::string r = row(name + ".htm", std::to_string(1000000000100 + i), name);
      before.push_back({"htm/" + name + ".htm", ""});
      before.push_back({"htm/" + name + ".txt", r});
      rows.insert(rows.begin(), r);  // newest first
      list.insert(0, name + ".htm\r\n");
    }
    counts c{.rows = 21};
    c.missing.resize(21);
    cases.push_back({.what = "many pages without a thumbnail are listed in a file",
                     .before = before,
                     .input = "\n",
                     .out = report(c) +
                            text("　サムネイルが見つからなかったページの一覧を "
                                 "missing-thumbnails_0001.txt に書きました。\n") +
                            k_written,
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of(rows)},
                                            {"missing-thumbnails_0001.txt", list}})});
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
    cases.push_back({.what = "a thumbnail past the size limit is not found",
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 2, .added = 1, .missing = {"older.htm"}}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({newer, older})},
                                            {"cat", k_dir},
                                            {"cat/" + k_new + "c.jpg", jpeg("newer")}}),
                     .complete = [](e2e_case& c) {
                       const entry big = {"htm/thumb/" + k_old + "s.jpg",
                                          jpeg(std::string(std::size_t{16} * 1024 * 1024, 'x'))};
                       c.before.push_back(big);
                       c.after.push_back(big);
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
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 1, .there = 1}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({a})}}),
                     .platforms = runs_on::windows});
    cases.push_back({.what = "a thumbnail in cat in upper case is another name on POSIX",
                     .before = before,
                     .input = "\n",
                     .out = success({.rows = 1, .added = 1}),
                     .status = 0,
                     .after = plus(before, {{"catalogue.htm", page_of({a})},
                                            {"cat/" + k_old + "c.jpg", jpeg("a")}}),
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
  cases.push_back({.what = "the folder's own head.htm and tail.htm, and the old page replaced",
                   .before = plus(one, {{"head.htm", "HEAD\r\n"},
                                        {"tail.htm", "TAIL"},
                                        {"catalogue.htm", "the previous page"}}),
                   .input = "\n",
                   .out = success({.rows = 1}),
                   .status = 0,
                   .after = plus(one, {{"head.htm", "HEAD\r\n"},
                                       {"tail.htm", "TAIL"},
                                       {"catalogue.htm", "HEAD\r\n" + r + "TAIL"}})});
  cases.push_back(
      {.what = "an empty htm folder makes an empty catalogue",
       .before = {{"htm", k_dir}, {"catalogue.tmp", "someone's"}},
       .input = "\n",
       .out = success({}),
       .status = 0,
       .after = {
           {"htm", k_dir}, {"catalogue.tmp", "someone's"}, {"catalogue.htm", k_head + k_tail}}});
  cases.push_back({.what = "no htm folder",
                   .before = {{"a.htm", ""}, {"catalogue.htm", "old"}},
                   .input = "\n",
                   .out = k_intro + text("　htm フォルダが見つかりません。このプログラムは htm "
                                         "フォルダのあるフォルダで実行してください。\n"),
                   .status = 1,
                   .after = {{"a.htm", ""}, {"catalogue.htm", "old"}}});
  cases.push_back({.what = "a head.htm that cannot be read stops before anything is written",
                   .before = plus(one, {{"head.htm", k_dir}}),
                   .input = "\n",
                   .out = k_intro + text("　head.htm を読めません。\n"),
                   .status = 1,
                   .after = plus(one, {{"head.htm", k_dir}})});
  cases.push_back({.what = "a read-only folder keeps the previous catalogue.htm",
                   .before = plus(one, {{"catalogue.htm", "previous"}}),
                   .input = "\n",
                   .out = k_intro + k_catalogue_failed,
                   .status = 1,
                   .after = plus(one, {{"catalogue.htm", "previous"}}),
                   .platforms = runs_on::posix,
                   .posix_only_because = "needs setpriv and POSIX permissions",
                   .as_nobody = true,
                   .read_only_folder = true});
  // Three blocks: the row, the placeholder and the old page; nothing left for the new page.
  cases.push_back({.what = "a full disk keeps the previous catalogue.htm",
                   .before = plus(one, {{"catalogue.htm", "previous"}}),
                   .input = "\n",
                   .out = k_intro + k_catalogue_failed,
                   .status = 1,
                   .after = plus(one, {{"catalogue.htm", "previous"}}),
                   .disk_blocks = 3,
                   .free_blocks = 0});
  cases.push_back({.what = "a thumbnail that cannot be written stops the run",
                   .before = {{"htm", k_dir},
                              {"htm/a.htm", ""},
                              {"htm/a.txt", row("a.htm", k_old, "a")},
                              {"htm/thumb", k_dir},
                              {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                              {"catalogue.htm", "previous"}},
                   .input = "\n",
                   .out = k_intro + text("　cat/" + k_old + "c.jpg を書けません。\n"),
                   .status = 1,
                   .after = {{"htm", k_dir},
                             {"htm/a.htm", ""},
                             {"htm/a.txt", row("a.htm", k_old, "a")},
                             {"htm/thumb", k_dir},
                             {"htm/thumb/" + k_old + "s.jpg", jpeg("a")},
                             {"catalogue.htm", "previous"},
                             {"cat", k_dir}},
                   .disk_blocks = 3,
                   .free_blocks = 0});
  // head.htm and tail.htm in other letter cases: the folder's own on both builds, and a stop when
  // they cannot be read, as head.htm itself is.
  cases.push_back({.what = "a HEAD.htm and a Tail.HTM in other letter cases are the folder's own",
                   .before = plus(one, {{"HEAD.htm", "HEAD\r\n"}, {"Tail.HTM", "TAIL"}}),
                   .input = "\n",
                   .out = success({.rows = 1}),
                   .status = 0,
                   .after = plus(one, {{"HEAD.htm", "HEAD\r\n"},
                                       {"Tail.HTM", "TAIL"},
                                       {"catalogue.htm", "HEAD\r\n" + r + "TAIL"}})});
  cases.push_back({.what = "a HEAD.htm that cannot be read stops the run",
                   .before = plus(one, {{"HEAD.htm", k_dir}}),
                   .input = "\n",
                   .out = k_intro + text("　head.htm を読めません。\n"),
                   .status = 1,
                   .after = plus(one, {{"HEAD.htm", k_dir}})});
  cases.push_back({.what = "a head.htm that cannot be read is not passed over for a HEAD.htm",
                   .before = plus(one, {{"head.htm", k_dir}, {"HEAD.htm", "HEAD\r\n"}}),
                   .input = "\n",
                   .out = k_intro + text("　head.htm を読めません。\n"),
                   .status = 1,
                   .after = plus(one, {{"head.htm", k_dir}, {"HEAD.htm", "HEAD\r\n"}}),
                   .platforms = runs_on::posix,
                   .posix_only_because = "needs two names that differ only in letter case"});
  // A folder in catalogue.htm's place: the new page cannot replace it, and its temporary file goes.
  cases.push_back({.what = "a folder named catalogue.htm leaves no catalogue.tmp behind",
                   .before = plus(one, {{"catalogue.htm", k_dir}}),
                   .input = "\n",
                   .out = k_intro + k_catalogue_failed,
                   .status = 1,
                   .after = plus(one, {{"catalogue.htm", k_dir}})});
  // SIGINT the instant the new page is whole under its temporary name: the interrupt waits for the
  // rename, so no catalogue.tmp is left for later runs to step around. What was printed is still
  // in the program's buffer (the output is a pipe) and goes with the process.
  {
    e2e_case interrupted{
        .what = "an interrupt before the new page's rename leaves no catalogue.tmp",
        .before = plus(one, {{"catalogue.htm", "the previous page"}}),
        .input = "\n",
        .out = "",
        .status = -1,
        .after = plus(one, {{"catalogue.htm", k_head + r + k_tail}}),
        .platforms = runs_on::posix,
        .posix_only_because = "a preloaded library takes the program's rename()",
        .signal = SIGINT,
        .environment = {"LD_PRELOAD=" MORIVANE_SHIM_PATH,
                        "MORIVANE_SHIM_INTERRUPT_BEFORE_RENAME=1"}};
    cases.push_back(interrupted);
  }
  cases.push_back(
      {.what = "a file named cat stops the run: no cat folder can be made",
       .before = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", r}, {"cat", "a file"}},
       .input = "\n",
       .out = k_intro + text("　cat フォルダを作れません。\n"),
       .status = 1,
       .after = {{"htm", k_dir}, {"htm/a.htm", ""}, {"htm/a.txt", r}, {"cat", "a file"}}});
  return cases;
}

}  // namespace

MORIVANE_E2E_CASES(rows, rows_cases());
MORIVANE_E2E_CASES(thumbnails, thumbnail_cases());
MORIVANE_E2E_CASES(page, page_cases());
