// Unit tests of the catalogue page's script (src/catalogue/catalogue.js) under Node.js: what it
// does on the entries' text alone, which the script hands to Node.js where there is no document.
// Its work on the page itself is checked in Chromium (tests/browser/catalogue_views.sh).
//   node --test tests/js/catalogue_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const page = require(path.join(__dirname, "../../src/catalogue/catalogue.js"));

// Entries as morivane-catalogue writes them (as the browser reads them: text, not Shift-JIS).
function entry(attributes, link, first_line, facts) {
  return `<tr class="thread" ${attributes} valign="middle"><td align="center" height="64">` +
         `<a href="${link}"><img src="./cat/1718000123456c.jpg" border=0 loading="lazy"></a></td>` +
         `<td>\u3000<a href="${link}">${first_line}</a></td>` +
         (facts === undefined ? '<td class="facts"><span class="board">img/b</span></td>' : facts) +
         "</tr>";
}
const cat = entry('data-posted="1718000123456" data-replies="3" data-saved="1797697074163" ' +
                  'data-board="img/b" data-thread="205"',
                  "./htm/cat_thread.htm", "\uff23\uff21\uff34 in a &amp; box");
const no_time = entry('data-posted="" data-replies="0" data-saved="1797697074159" data-board="" ' +
                      'data-thread=""', "./htm/%E3%81%AD%E3%81%93.htm", "<b>bold</b> words");

// Character references as the browser's parser decodes the paragraphs decoded() hands it.
function parse(html) {
  const texts = [];
  html.replace(/<p>(.*?)<\/p>/g, (whole, text) => {
    texts.push(text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&"));
  });
  return texts;
}

test("chosen keeps an allowed value and takes the first for any other", () => {
  for (const [value, wanted] of [["oldest", "oldest"], ["saved", "saved"], [null, "newest"],
                                 ["Oldest", "newest"], ["", "newest"]]) {
    assert.equal(page.chosen(value, page.sorts), wanted, String(value));
  }
});

test("fold sets letter case, full-width and half-width forms and kana aside", () => {
  for (const [text, wanted] of [["CAT", "cat"], ["\uff23\uff21\uff34", "cat"],
                                ["\uff76\uff80\uff9b\uff78\uff9e", "\u304b\u305f\u308d\u3050"],
                                ["\u2460 Img.Example.NET/b", "1 img.example.net/b"], ["", ""]]) {
    assert.equal(page.fold(text), wanted, text);
  }
});

test("is_entry takes the lines that open a table row and no other", () => {
  for (const [line, wanted] of [[cat, true], ["<tr>", true], ["<TR class=\"thread\">", true],
                                ["<tr\tclass=x>", true], ["<track>", false], ["<table>", false],
                                [" <tr>", false], ["</tr>", false], ["", false]]) {
    assert.equal(page.is_entry(line), wanted, line);
  }
});

test("sort_keys reads the opening tag's numbers, NaN where it has none", () => {
  assert.deepEqual(page.sort_keys(cat), { posted: 1718000123456, replies: 3, saved: 1797697074163 });
  assert.deepEqual(page.sort_keys(no_time), { posted: NaN, replies: 0, saved: 1797697074159 });
  // Attributes written in the first line, after the opening tag, are not the entry's.
  const crafted = entry('data-board="b"', "./htm/x.htm", '<i data-posted="5" data-replies="9"></i>');
  assert.deepEqual(page.sort_keys(crafted), { posted: NaN, replies: NaN, saved: NaN });
  assert.deepEqual(page.sort_keys("<tr data-posted=\"7\""), { posted: NaN, replies: NaN, saved: NaN });
});

test("each sort puts the entries with the value first, then the page's own order", () => {
  const items = [[10, 2, 5], [NaN, 7, 5], [30, 2, NaN], [10, NaN, 9], [20, 0, 5]].map(
    ([posted, replies, saved], index) => ({ index, posted, replies, saved }));
  for (const [sort, wanted] of [["oldest", [0, 3, 4, 2, 1]], ["replies", [1, 0, 2, 4, 3]],
                                ["saved", [3, 0, 1, 4, 2]]]) {
    const order = items.slice().sort(page.orders[sort]).map((item) => item.index);
    assert.deepEqual(order, wanted, sort);
  }
  assert.deepEqual(items.slice().reverse().sort(page.by("posted", false)).map((item) => item.index),
                   [2, 4, 0, 3, 1]);
});

test("next_unsorted names the sorts not made yet, in the select's order", () => {
  for (const [made, wanted] of [[["newest"], "oldest"], [["newest", "oldest"], "replies"],
                                [["newest", "oldest", "saved"], "replies"],
                                [["newest", "oldest", "replies", "saved"], null]]) {
    const sorted = {};
    for (const name of made) sorted[name] = [];
    assert.equal(page.next_unsorted(sorted), wanted, made.join(" "));
  }
});

test("split_page parts the lines before, the entries and the lines after", () => {
  const parts = page.split_page(["<!-- the entries -->", "<table>", cat, no_time, "</table>", cat,
                                 "</body>", ""].join("\n"));
  assert.deepEqual(parts.before, ["<!-- the entries -->", "<table>"]);
  assert.deepEqual(parts.after, ["</table>", "</body>", ""]);
  assert.deepEqual(parts.items.map((item) => [item.line, item.index]), [[cat, 0], [no_time, 1], [cat, 2]]);
  assert.deepEqual(parts.items[0], { line: cat, index: 0, entry: null, text: null, first: null,
                                     known: false, posted: NaN, replies: NaN, saved: NaN,
                                     board: "", board_name: "", key: "", fresh: false, state: "",
                                     deleted: NaN, gone: false });
  assert.deepEqual(page.split_page(""), { before: [""], items: [], after: [] });
});

test("first_page waits for a page of whole lines, or for the end of the entries", () => {
  const lines = (n) => Array.from({ length: n }, (_, i) => `<tr data-posted="${i}">`);
  const head = "<!-- comment -->\n<table>\n";
  // Not yet: too few lines, or the last one without its line end.
  assert.equal(page.first_page(head + lines(3).join("\n") + "\n", 4), null);
  assert.equal(page.first_page(head + lines(4).join("\n"), 4), null);
  assert.equal(page.first_page("<tab", 4), null);
  assert.deepEqual(page.first_page(head + lines(5).join("\n") + "\n", 4),
                   { before: ["<!-- comment -->", "<table>"], lines: lines(4) });
  // The entries end before a page is full: the lines there are.
  assert.deepEqual(page.first_page(head + lines(2).join("\n") + "\n</table>\n", 4),
                   { before: ["<!-- comment -->", "<table>"], lines: lines(2) });
  assert.equal(page.page_size, 200);
});

test("search_parts takes the first line without markup, who the thread is and the link", () => {
  assert.deepEqual(page.search_parts(cat), { cell: "\u3000\uff23\uff21\uff34 in a &amp; box",
                                             board: "img/b 205", href: "./htm/cat_thread.htm" });
  // The board, the board's name and the thread's number, those the entry has.
  const named = entry('data-board="may/b" data-board-name="\u4e8c\u6b21\u5143\u88cf" data-thread="12"',
                      "./htm/n.htm", "x");
  assert.equal(page.search_parts(named).board, "may/b \u4e8c\u6b21\u5143\u88cf 12");
  assert.equal(page.search_parts(entry('data-board="" data-board-name="" data-thread="7"', "./htm/n.htm", "x")).board,
               "7");
  assert.deepEqual(page.search_parts(no_time), { cell: "\u3000bold words", board: "",
                                                 href: "./htm/%E3%81%AD%E3%81%93.htm" });
  // Without the facts the cell ends with the row; comments go with the markup; a first line's
  // own data-board is not the entry's.
  const bare = entry('data-posted="1"', "./htm/x.htm", 'a<!-- x -->b<i data-board="c">', "");
  assert.deepEqual(page.search_parts(bare), { cell: "\u3000ab", board: "", href: "./htm/x.htm" });
  assert.deepEqual(page.search_parts("<tr>"), { cell: "", board: "", href: "" });
});

test("decoded hands the parser only the texts with references, each in a paragraph", () => {
  const given = [];
  const texts = ["plain", "Tom &amp; Jerry", "1 < 2 &gt; 0", "no refs <b>"];
  const result = page.decoded(texts, (html) => {
    given.push(html);
    return parse(html);
  });
  assert.equal(result, texts);
  assert.deepEqual(texts, ["plain", "Tom & Jerry", "1 < 2 > 0", "no refs <b>"]);
  assert.deepEqual(given, ["<p>Tom &amp; Jerry</p><p>1 &lt; 2 &gt; 0</p>"]);
  const untouched = page.decoded(["a", "b"], () => assert.fail("parsed without a reference"));
  assert.deepEqual(untouched, ["a", "b"]);
  // A parser that gives fewer texts leaves the rest as they were.
  assert.deepEqual(page.decoded(["&amp;", "&lt;"], () => ["&"]), ["&", "&lt;"]);
});

test("page_name is the link's decoded name without ./htm/", () => {
  for (const [href, wanted] of [["./htm/cat_thread.htm", "cat_thread.htm"],
                                ["./htm/%E3%81%AD%E3%81%93.htm", "\u306d\u3053.htm"],
                                ["./htm/100%.htm", "100%.htm"], ["htm/a%20b.htm", "htm/a b.htm"],
                                ["", ""]]) {
    assert.equal(page.page_name(href), wanted, href);
  }
});

test("search_texts fold the first line, the board and the page's name of each entry", () => {
  const board_ref = entry('data-board="a&amp;b"', "./htm/x%26y.htm", "Line");
  // A line end in the first line (a reference) stays in it: the first line is kept on its own.
  const two_lines = entry('data-board="b"', "./htm/z.htm", "\uff21&#10;\uff22");
  assert.deepEqual(page.search_texts([cat, no_time, board_ref, two_lines], (html) =>
    parse(html).map((text) => text.replace(/&#10;/g, "\n"))), [
    { text: "\u0020cat in a & box\nimg/b 205\ncat_thread.htm", first: "\u0020cat in a & box" },
    { text: "\u0020bold words\n\n\u306d\u3053.htm", first: "\u0020bold words" },
    { text: "\u0020line\na&b\nx&y.htm", first: "\u0020line" },
    { text: "\u0020a\nb\nb\nz.htm", first: "\u0020a\nb" }
  ]);
  assert.deepEqual(page.search_texts([], parse), []);
});

test("entry_state names each state the select chooses, and a state is chosen as it should be", () => {
  for (const [attributes, wanted] of [['data-state="" data-deleted="0"', "none"],
                                      ['data-state="expiring" data-expires="20:59" data-deleted="2"', "expiring"],
                                      ['data-state="full" data-deleted="0"', "full"],
                                      ['data-state="gone" data-deleted="0"', "gone"],
                                      ['data-state="" data-deleted="3"', "deleted"],
                                      ['data-state="odd" data-deleted=""', "none"],
                                      ["", "none"]]) {
    assert.equal(page.entry_state(entry(attributes, "./htm/s.htm", "x")), wanted, attributes);
  }
  // Written in the first line, after the opening tag: not the entry's.
  assert.equal(page.entry_state(entry('data-posted="1"', "./htm/s.htm", '<i data-state="gone"></i>')), "none");
  const items = [{ state: "none", deleted: 0 }, { state: "expiring", deleted: 2 }, { state: "full", deleted: NaN },
                 { state: "gone", deleted: 0 }, { state: "deleted", deleted: 1 }];
  for (const [chosen, wanted] of [["", [0, 1, 2, 3, 4]], ["none", [0]], ["expiring", [1]], ["full", [2]],
                                  ["gone", [3]], ["deleted", [1, 4]]]) {
    assert.deepEqual(items.map((item, i) => (page.state_chosen(item, chosen) ? i : -1)).filter((i) => i >= 0),
                     wanted, chosen);
  }
});

test("every sort puts the not-found pages after every thread", () => {
  const items = [[10, true], [30, false], [20, true], [5, false]].map(
    ([posted, gone], index) => ({ index, posted, replies: posted, saved: posted, gone }));
  for (const [sort, wanted] of [["oldest", [3, 1, 0, 2]], ["replies", [1, 3, 2, 0]], ["saved", [1, 3, 2, 0]]]) {
    assert.deepEqual(items.slice().sort(page.orders[sort]).map((item) => item.index), wanted, sort);
  }
});

test("matching keeps the items whose text holds the words, in their order", () => {
  const order = [{ text: "cat\nb\nx" }, { text: "dog\nb\ny" }, { text: "cats\nc\nz" }];
  assert.deepEqual(page.matching(order, page.query_of("cat"), "all"), [order[0], order[2]]);
  assert.deepEqual(page.matching(order, page.query_of("\"cat b\""), "all"), []);
  assert.deepEqual(page.matching(order, page.query_of("bird"), "all"), []);
  assert.deepEqual(page.matching(order, page.query_of("-dog"), "all"), [order[0], order[2]]);
  // With a key, what an item gave is kept until its text changes.
  const items = [page.with_text({ text: "a" }, "1\u0001\u0001cat"), page.with_text({ text: "b" }, "")];
  assert.deepEqual(page.matching(items, page.query_of("cat"), "all", "cat\nall"), [items[0]]);
  items[1].text = "cat";
  assert.deepEqual(page.matching(items, page.query_of("cat"), "all", "cat\nall"), [items[0]]);
  page.with_text(items[1], "2\u0001\u0001dog");
  assert.deepEqual(page.matching(items, page.query_of("cat"), "all", "cat\nall"), items);
  page.with_text(items[0], "");
  items[0].text = "a";
  assert.deepEqual(page.matching(items, page.query_of("cat"), "all", "cat\nall"), [items[1]]);
});

test("page_view brings the page within the pages and gives its entries", () => {
  for (const [page_at, total, wanted] of [
    [0, 0, { page: 0, pages: 1, start: 0, end: 0 }],
    [0, 199, { page: 0, pages: 1, start: 0, end: 199 }],
    [0, 200, { page: 0, pages: 1, start: 0, end: 200 }],
    [1, 201, { page: 1, pages: 2, start: 200, end: 201 }],
    [12, 2500, { page: 12, pages: 13, start: 2400, end: 2500 }],
    [13, 2500, { page: 12, pages: 13, start: 2400, end: 2500 }],
    [-1, 2500, { page: 0, pages: 13, start: 0, end: 200 }]]) {
    assert.deepEqual(page.page_view(page_at, total, 200), wanted, `${page_at} of ${total}`);
  }
});

test("the pager's buttons turn the page and hold back at the ends", () => {
  for (const [value, at, total, wanted] of [["first", 5, 2500, 0], ["previous", 5, 2500, 4],
                                            ["next", 5, 2500, 6], ["last", 5, 2500, 12],
                                            ["last", 0, 200, 0], ["last", 0, 0, -1],
                                            ["other", 5, 2500, 5]]) {
    assert.equal(page.turned(value, at, total, 200), wanted, `${value} from ${at}`);
  }
  // A turn past the ends comes back within the pages.
  assert.equal(page.page_view(page.turned("previous", 0, 2500, 200), 2500, 200).page, 0);
  assert.equal(page.page_view(page.turned("next", 12, 2500, 200), 2500, 200).page, 12);
  assert.equal(page.page_view(page.turned("last", 0, 0, 200), 0, 200).page, 0);
  for (const [at, pages, wanted] of [[0, 13, [true, true, false, false]],
                                     [5, 13, [false, false, false, false]],
                                     [12, 13, [false, false, true, true]],
                                     [0, 1, [true, true, true, true]]]) {
    const view = { page: at, pages: pages };
    assert.deepEqual(["first", "previous", "next", "last"].map((value) => page.held_back(value, view)),
                     wanted, `page ${at} of ${pages}`);
  }
  assert.equal(page.out_of(3, 13), "3 / 13");
  // The jump to a page number always has somewhere to go.
  assert.equal(page.held_back("jump", { page: 0, pages: 13 }), false);
  assert.equal(page.held_back("jump", { page: 12, pages: 13 }), false);
});

test("jumped takes the page number typed, within the pages, and nothing else", () => {
  for (const [text, pages, wanted] of [["1", 13, 0], ["5", 13, 4], ["13", 13, 12], ["14", 13, 12],
                                       ["999999", 13, 12], ["0", 13, 0], [" 7 ", 13, 6],
                                       ["\uff15", 13, 4], ["\uff11\uff12", 13, 11], ["3", 1, 0],
                                       ["", 13, null], ["-2", 13, null], ["2.5", 13, null],
                                       ["five", 13, null], ["1e3", 13, null]]) {
    assert.equal(page.jumped(text, pages), wanted, `${JSON.stringify(text)} of ${pages}`);
  }
});

test("the count says how many are shown of all, with its unit; the hidden ones too", () => {
  assert.equal(page.count_text(161, 3000), "3000\u4ef6\u4e2d 161\u4ef6");
  assert.equal(page.count_text(0, 0), "0\u4ef6\u4e2d 0\u4ef6");
  assert.equal(page.hidden_text(12), "NG\u30ef\u30fc\u30c9\u3067\u96a0\u3057\u305f\u30b9\u30ec 12\u4ef6");
});

test("thread_key knows a thread by board and number, else by its page, never by its place", () => {
  for (const [line, wanted] of [
    [cat, "t img/b 205"],
    [no_time, "p \u306d\u3053.htm"],
    // A board without a number, or a number without a board: the page's name.
    [entry('data-board="img/b" data-thread=""', "./htm/a%20b.htm", "x"), "p a b.htm"],
    [entry('data-board="" data-thread="9"', "./htm/c.htm", "x"), "p c.htm"],
    // The first line's own attributes are not the entry's.
    [entry('data-posted="1"', "./htm/d.htm", '<i data-board="e" data-thread="1"></i>'), "p d.htm"],
    ["<tr>", ""]]) {
    assert.equal(page.thread_key(line), wanted, line);
  }
  // The same thread at another place in the list, or in another run's catalogue, has one key.
  assert.equal(page.thread_key(cat.replace('data-posted="1718000123456"', 'data-posted="1"')),
               page.thread_key(cat));
});

test("board_counts counts each board's threads, the most first, those without a board last", () => {
  const items = [["may/b", ""], ["img/b", ""], ["", ""],
                 ["may/b", "\u4e8c\u6b21\u5143\u88cf"], ["img/b", ""],
                 ["may/b", "other name"], ["dat/b", ""], ["", ""],
                 ["", ""], ["", ""]]
    .map(([board, board_name]) => ({ board, board_name }));
  assert.deepEqual(page.board_counts(items), [
    { board: "may/b", name: "\u4e8c\u6b21\u5143\u88cf", count: 3 },
    { board: "img/b", name: "", count: 2 },
    { board: "dat/b", name: "", count: 1 },
    { board: "", name: "", count: 4 }
  ]);
  assert.deepEqual(page.board_counts([]), []);
  assert.deepEqual(page.entry_board(cat), { board: "img/b", name: "" });
  assert.deepEqual(page.entry_board(entry('data-board="may/b" data-board-name="&amp;b"',
                                          "./htm/x.htm", "x")),
                   { board: "may/b", name: "&amp;b" });
  assert.equal(page.board_value("may/b"), "may/b");
  assert.equal(page.board_value(""), "-");
  assert.equal(page.board_label({ board: "may/b", count: 3 }, "\u4e8c\u6b21\u5143\u88cf"),
               "\u4e8c\u6b21\u5143\u88cf\uff083\uff09");
  assert.equal(page.board_label({ board: "img/b", count: 2 }, ""), "img/b\uff082\uff09");
  assert.equal(page.board_label({ board: "", count: 4 }, ""), "\u677f\u306a\u3057\uff084\uff09");
});

test("the hidden words: kept one a line, blank ones and repeats left out, found folded", () => {
  assert.deepEqual(page.word_list("\u30e9\u30fc\u30e1\u30f3\n\n  spam \nSPAM\n\uff53\uff50\uff41\uff4d\n\u3000\n"),
                   ["\u30e9\u30fc\u30e1\u30f3", "spam"]);
  assert.deepEqual(page.word_list(null), []);
  assert.deepEqual(page.with_word(["a"], " b "), ["a", "b"]);
  assert.deepEqual(page.with_word(["a"], "A"), ["a"]);
  assert.deepEqual(page.with_word(["a"], "  "), ["a"]);
  // The words are folded as the filter folds, and looked for in the folded first line.
  const words = ["\u30e9\u30fc\u30e1\u30f3", "Spam"].map(page.fold);
  for (const [first, wanted] of [["\uff97\uff70\uff92\uff9d\u5c4b", true], ["my spam thread", true],
                                 ["\uff33\uff30\uff21\uff2d", true], ["\u30e9\u30e1\u30f3", false],
                                 ["", false]]) {
    assert.equal(page.ng_hit(page.fold(first), words), wanted, first);
  }
  assert.equal(page.ng_hit("anything", []), false);
});

test("read marks read back as written, the latest kept, broken lines left out", () => {
  const marks = page.marks_of("t b 1\t1000\np a.htm\t3000\nbroken\n\t5\np b.htm\tx\nt b 2\t2000");
  assert.deepEqual(marks, { "t b 1": 1000, "p a.htm": 3000, "t b 2": 2000 });
  assert.equal(page.marks_text(marks, 10), "t b 1\t1000\nt b 2\t2000\np a.htm\t3000");
  assert.equal(page.marks_text(marks, 2), "t b 2\t2000\np a.htm\t3000");
  assert.deepEqual(page.marks_of(page.marks_text(marks, 10)), marks);
  // A key with a tab of its own (a page's name) reads back whole.
  assert.deepEqual(page.marks_of(page.marks_text({ "p a\tb.htm": 7 }, 10)), { "p a\tb.htm": 7 });
  assert.deepEqual(page.marks_of(null), {});
  assert.equal(page.marks_text({}, 10), "");
});

test("a thread is new when saved after the last visit and not opened since", () => {
  for (const [saved, since, read_at, wanted] of [[2000, 1000, undefined, true],
                                                 [1000, 1000, undefined, false],
                                                 [500, 1000, undefined, false],
                                                 [2000, 1000, 2500, false], [2000, 1000, 1500, true],
                                                 [2000, NaN, undefined, false],
                                                 [NaN, 1000, undefined, false]]) {
    assert.equal(page.is_new(saved, since, read_at), wanted, `${saved} ${since} ${read_at}`);
  }
  assert.equal(page.newest_saved([{ saved: 5 }, { saved: NaN }, { saved: 9 }, { saved: 7 }]), 9);
  assert.equal(page.newest_saved([{ saved: NaN }, { saved: 3 }]), 3);
  assert.ok(Number.isNaN(page.newest_saved([{ saved: NaN }])));
  assert.ok(Number.isNaN(page.newest_saved([])));
});

test("narrowed keeps what the board, the filter, new only and the hidden words keep", () => {
  const items = [["a/b", "ramen shop", true], ["a/b", "spam ramen", false], ["c/d", "ramen", false],
                 ["", "ramen spam", true], ["c/d", "other", true]]
    .map(([board, first, fresh], index) => ({ index, board, first, fresh, text: `${first}\n${board}\n` }));
  const names = (found) => [found.shown.map((item) => item.index), found.hidden];
  const none = { board: "", query: page.query_of(""), scope: "all", only_new: false, words: [],
                 show_hidden: false };
  for (const [choice, wanted] of [
    [{}, [[0, 1, 2, 3, 4], 0]],
    [{ board: "a/b" }, [[0, 1], 0]],
    [{ board: "-" }, [[3], 0]],
    [{ board: "x/y" }, [[], 0]],
    [{ query: page.query_of("ramen") }, [[0, 1, 2, 3], 0]],
    [{ query: page.query_of("ramen"), board: "c/d" }, [[2], 0]],
    [{ only_new: true }, [[0, 3, 4], 0]],
    [{ words: ["spam"] }, [[0, 2, 4], 2]],
    [{ words: ["spam"], show_hidden: true }, [[0, 1, 2, 3, 4], 2]],
    [{ words: ["spam"], board: "a/b" }, [[0], 1]],
    [{ words: ["spam", "other"], query: page.query_of("ramen"), only_new: true }, [[0], 1]],
    // The board is not the first line: a word in the board hides nothing.
    [{ words: ["a/b"] }, [[0, 1, 2, 3, 4], 0]]]) {
    assert.deepEqual(names(page.narrowed(items, Object.assign({}, none, choice))), wanted,
                     JSON.stringify(choice));
  }
});

test("first_below finds the first box below the edge", () => {
  const bottoms = [-300, -200, -200, -100, 0, 77, 154, 154];
  for (const [edge, wanted] of [[0, 5], [-250, 1], [-200, 3], [-1000, 0], [154, 8], [76, 5]]) {
    assert.equal(page.first_below(bottoms.length, (i) => bottoms[i], edge), wanted, String(edge));
  }
  assert.equal(page.first_below(0, () => assert.fail("looked at no box"), 0), 0);
});

test("a place goes into the fragment and comes back from it", () => {
  const place = (fields) => Object.assign({}, page.place_default, fields);
  for (const [fields, text] of [
    [{}, "p=1"],
    [{ page: 4 }, "p=5"],
    [{ filter: "\u30e9\u30fc\u30e1\u30f3" }, "p=1&q=%E3%83%A9%E3%83%BC%E3%83%A1%E3%83%B3"],
    [{ page: 2, sort: "oldest", view: "grid", size: "small", board: "may/b",
       only_new: true, show_hidden: true, at: 37 },
     "p=3&sort=oldest&view=grid&size=small&board=may%2Fb&new=1&ng=1&at=37"],
    [{ filter: "a&b=c +d#e%" }, "p=1&q=a%26b%3Dc%20%2Bd%23e%25"],
    [{ filter: "ねこ", scope: "opening" }, "p=1&q=%E3%81%AD%E3%81%93&scope=opening"],
    [{ board: "-" }, "p=1&board=-"],
    [{ board: "may/b", thread_state: "expiring" }, "p=1&board=may%2Fb&state=expiring"],
    [{ thread_state: "deleted" }, "p=1&state=deleted"]]) {
    assert.equal(page.place_text(place(fields)), text, text);
    assert.deepEqual(page.place_of(text), place(fields), text);
    assert.deepEqual(page.place_of("#" + text), place(fields), "#" + text);
  }
  // What is not one of the choices is the first of them; another page's fragment is no place.
  assert.deepEqual(page.place_of("#sort=best&view=table&size=huge&p=0&at=-3&new=yes&state=dead"),
                   place({}));
  assert.deepEqual(page.place_of("#q=x&scope=replies"), place({ filter: "x" }));
  assert.deepEqual(page.place_of("#p=x&q=%E3%81"), place({}));
  assert.deepEqual(page.place_of("#q=a+b&unknown=1"), place({ filter: "a b" }));
  for (const text of ["", "#", "#top", "#pp=2", null, undefined]) {
    assert.equal(page.place_of(text), null, String(text));
  }
  assert.deepEqual([page.sorts[0], page.views[0], page.sizes[0]], ["newest", "list", "medium"]);
});

test("each catalogue keeps its own: the storage keys name its path and what is kept", () => {
  const keys = new Set();
  for (const path of ["/home/u/a/catalogue.htm", "/home/u/b/catalogue.htm", "/C:/Users/u/catalogue.htm"]) {
    for (const what of ["place", "read", "ng", "visit", "since"]) keys.add(page.storage_key(path, what));
  }
  assert.equal(keys.size, 15);
  assert.equal(page.storage_key("/a/catalogue.htm", "read"), "morivane-catalogue read /a/catalogue.htm");
});

test("the search's folding: width, kana and letter case aside, long vowels and small kana kept", () => {
  for (const [a, b, same] of [
    ["ねこ", "ネコ", true], ["ねこ", "ﾈｺ", true], ["ネコ", "ﾈｺ", true], ["ガッ", "ｶﾞｯ", true],
    ["パン", "ﾊﾟﾝ", true], ["ＡＢＣ１２３", "abc123", true], ["Cat", "cAT", true],
    ["ヽヾ", "ゝゞ", true], ["ー", "ｰ", true], ["　", " ", true],
    ["らーめん", "らめん", false], ["ねこー", "ねこ", false], ["ぁ", "あ", false],
    ["ッ", "ツ", false], ["ゃ", "や", false], ["ヴ", "う", false]]) {
    assert.equal(page.fold(a) === page.fold(b), same, `${a} / ${b}`);
  }
  assert.equal(page.hiragana_of("abc"), "abc");
  assert.equal(page.hiragana_of("アイウx"), "あいうx");
});

test("a folded word is found in the posts as written: every form that folds to it, nothing else", () => {
  const finds = (word, text) => {
    const pattern = page.word_pattern(page.fold(word));
    pattern.lastIndex = 0;
    const found = pattern.exec(text);
    return found ? found[0] : null;
  };
  for (const [word, text, wanted] of [
    ["ねこ", "うちのネコ", "ネコ"], ["ねこ", "ﾈｺだ", "ﾈｺ"], ["ネコ", "ねこ", "ねこ"],
    ["が", "ｶﾞｯ", "ｶﾞ"], ["が", "か\u3099", "か\u3099"], ["が", "カ\u3099", "カ\u3099"],
    ["ぱん", "ﾊﾟﾝ", "ﾊﾟﾝ"], ["ヴ", "ｳﾞ", "ｳﾞ"],
    ["か", "ｶﾞ", null], ["か", "か\u3099", null], ["う", "ヴ", null], ["は", "ﾊﾟ", null],
    ["abc", "xＡbＣy", "ＡbＣ"], ["ABC", "abc", "abc"], ["123", "１２３", "１２３"],
    ["\u00e9", "e\u0301", "e\u0301"],
    ["ー", "ｰ", "ｰ"], ["ゃ", "や", null], ["ッ", "ツ", null], ["らーめん", "らめん", null],
    ["平成", "㍻元年", "㍻"], ["平成", "平成", "平成"], ["きろ", "㌔", "㌔"],
    ["*/", "a*\u0003/b", "*\u0003/"], ["*/", "*/", "*/"], ["a.b", "axb", null], ["[x]", "[x]", "[x]"],
    ["😀", "x😀", "😀"], ["\\", "a\\b", "\\"]]) {
    assert.equal(finds(word, text), wanted, `${word} in ${text}`);
  }
});

test("query_of: words, a quoted phrase one word, -word excludes, numbers and dates known", () => {
  const word = (text, number = "", date = "") => ({ text, number, date });
  for (const [text, wanted] of [
    ["", { words: [], excluded: [] }],
    ["  ネコ  スレ ", { words: [word("ねこ"), word("すれ")], excluded: [] }],
    ["ねこ　スレ", { words: [word("ねこ"), word("すれ")], excluded: [] }],
    ['"ねこ スレ" -犬', { words: [word("ねこ すれ")], excluded: [word("犬")] }],
    ["\u201cねこ スレ\u201d", { words: [word("ねこ すれ")], excluded: [] }],
    ['"open phrase', { words: [word("open phrase")], excluded: [] }],
    ['-"two words" x', { words: [word("x")], excluded: [word("two words")] }],
    ["- -- x-y", { words: [word("-"), word("-"), word("x-y")], excluded: [] }],
    ["No.123 ＮＯ.045 123", { words: [word("no.123", "123"), word("no.045", "45"),
                                      word("123", "123")], excluded: [] }],
    ["24/06/10 ２４／０６／１０", { words: [word("24/06/10", "", "24/06/10"),
                                            word("24/06/10", "", "24/06/10")], excluded: [] }],
    ['""', { words: [], excluded: [] }]]) {
    assert.deepEqual(page.query_of(text), wanted, text);
  }
});

// A thread as the search holds it: its entry's text, its thread number and posted date, and its
// posts ([number, time, text] each) as the text files carry them.
function thread(text, thread_number, posted_date, posts) {
  const raw = posts.map((post) => post.join("\u0001")).join("\u0002");
  return page.with_text({ text: page.fold(text), thread: thread_number, posted_date }, raw);
}

test("the posts' text: its posts and fields, and which field a place is in", () => {
  assert.deepEqual(page.posts_of("1\u0001t\u0001a\u00022\u0001\u0001b"), [["1", "t", "a"], ["2", "", "b"]]);
  assert.deepEqual(page.posts_of(""), []);
  assert.deepEqual(page.posts_of("x"), [["x", "", ""]]);
  const body = "12\u0001t\u0001ab\u000234\u0001u\u0001cd";
  const fields = Array.from(body, (c, at) => page.field_at(body, at));
  assert.deepEqual(fields, [0, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1, 2, 2]);
});

test("a thread is kept when it has every word and none excluded, in its posts too", () => {
  const cats = thread("猫スレ\nimg/b\ncats.htm", "1000", "24/06/10", [
    ["1000", "24/06/10(月)15:13:20", "ネコを飼いたい\n>前スレ"],
    ["1001", "24/06/10(月)15:14:00", "うちの猫はＣＡＴ"],
    ["1002", "24/06/11(火)09:00:00", "だれか写真はよ"]]);
  const dogs = thread("犬スレ\nimg/b\ndogs.htm", "2000", "24/06/12", [
    ["2000", "24/06/12(水)10:00:00", "いぬ"], ["2001", "", "ねこもいる"]]);
  const bare = { text: page.fold("一行目だけ\n\nx.htm"), thread: "", posted_date: "" };
  const items = [cats, dogs, bare];
  const kept = (text, scope = "all") =>
    page.matching(items, page.query_of(text), scope).map((item) => items.indexOf(item));
  for (const [text, scope, wanted] of [
    ["写真", "all", [0]],             // in a reply only
    ["写真", "opening", []],
    ["ﾈｺ", "opening", [0, 1].slice(0, 1)],  // in the opening post only
    ["ねこ", "all", [0, 1]],
    ["ねこ 写真", "all", [0]],        // AND, over the thread's posts
    ["ねこ いぬ", "all", [1]],
    ['"ネコを飼"', "all", [0]],       // a phrase
    ['"ねこ 写真"', "all", []],
    ["ねこ -犬", "all", [0]],         // exclusion, the entry's first line too
    ["ねこ -写真", "all", [1]],
    ["ねこ -写真", "opening", [0]],
    ["1001", "all", [0]],             // a post's number
    ["No.1001", "opening", []],
    ["no.2000", "all", [1]],          // the thread's number
    ["24/06/11", "all", [0]],         // a post's date
    ["24/06/12", "all", [1]],         // the thread's date
    ["24/06/11", "opening", []],
    [">前スレ", "all", [0]],          // a quote line is text
    ["cat", "all", [0]],
    ["一行目", "all", [2]],           // an entry without text is found by its own
    ["-ねこ", "all", [2]],
    ["5000", "all", []],              // a number said nowhere
    ["15", "all", []],                // nor is a time
    ["100", "all", []]]) {            // nor a part of a number
    assert.deepEqual(kept(text, scope), wanted, `${text} (${scope})`);
  }
});

test("post_hits counts the posts with a word and takes the one with the most", () => {
  const cats = thread("", "1", "", [["1", "", "ねこ"], ["2", "", "いぬ"], ["3", "", "ねこ いぬ"],
                                    ["4", "", "ねこ"]]);
  for (const [text, scope, wanted] of [
    ["ねこ", "all", { count: 3, post: 0 }], ["ねこ いぬ", "all", { count: 4, post: 2 }],
    ["いぬ", "opening", { count: 0, post: -1 }], ["2", "all", { count: 1, post: 1 }],
    ["とり", "all", { count: 0, post: -1 }]]) {
    assert.deepEqual(page.post_hits(cats, page.query_of(text), scope), wanted, text);
  }
});

test("cut_around shows the text around the first word, the hit as written", () => {
  const long = "あ".repeat(50) + "ﾈｺ" + "い".repeat(50);
  for (const [text, words, room, wanted] of [
    ["うちのネコです", ["ねこ"], 10, { before: "うちの", hit: "ネコ", after: "です" }],
    [long, ["ねこ"], 3, { before: "\u2026あああ", hit: "ﾈｺ", after: "いいい\u2026" }],
    ["ｶﾞｯと来た", ["が"], 5, { before: "", hit: "ｶﾞ", after: "ｯと来た" }],
    ["ＡＢＣ and abc", ["abc", "and"], 1, { before: "", hit: "ＡＢＣ", after: " \u2026" }],
    ["😀ねこ", ["ねこ"], 1, { before: "😀", hit: "ねこ", after: "" }],
    ["no hit here", ["zz"], 2, { before: "", hit: "", after: "no h\u2026" }],
    ["short", [], 5, { before: "", hit: "", after: "short" }]]) {
    assert.deepEqual(page.cut_around(text, words, room), wanted, text);
  }
  assert.equal(page.hits_text(3), "3レス一致");
});

test("the text's files are named by the page's nonce, which its policy holds", () => {
  const nonce = "0123456789abcdef0123456789abcdef";
  assert.equal(page.policy_nonce(`script-src 'nonce-${nonce}' 'sha256-x'`), nonce);
  for (const policy of ["script-src 'sha256-x'", "script-src 'nonce-0123'", "", null,
                        `script-src 'nonce-${nonce.toUpperCase()}'`]) {
    assert.equal(page.policy_nonce(policy), "", String(policy));
  }
  assert.equal(page.chunk_path(nonce, 1), `cat/text/${nonce}-0001.js`);
  assert.equal(page.chunk_path(nonce, 12345), `cat/text/${nonce}-12345.js`);
  assert.deepEqual(page.scopes, ["all", "opening"]);
});

test("board_date is the date on the board's clock, Japan time", () => {
  for (const [time, wanted] of [[1718000000000, "24/06/10"], [1199145600000, "08/01/01"],
                                [1199113200000, "08/01/01"], [1199113199999, "07/12/31"],
                                [NaN, ""]]) {
    assert.equal(page.board_date(time), wanted, String(time));
  }
});
