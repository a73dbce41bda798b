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
         (facts === undefined ? '<td class="facts"><span class="board">img.example.net/b</span></td>' : facts) +
         "</tr>";
}
const cat = entry('data-posted="1718000123456" data-replies="3" data-saved="1797697074163" ' +
                  'data-board="img.example.net/b" data-thread="205"',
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

test("fold sets letter case and full-width and half-width forms aside", () => {
  for (const [text, wanted] of [["CAT", "cat"], ["\uff23\uff21\uff34", "cat"],
                                ["\uff76\uff80\uff9b\uff78\uff9e", "\u30ab\u30bf\u30ed\u30b0"],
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
  assert.deepEqual(parts.items[0], { line: cat, index: 0, entry: null, text: null, posted: NaN,
                                     replies: NaN, saved: NaN });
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

test("search_parts takes the first line without markup, the board and the link", () => {
  assert.deepEqual(page.search_parts(cat), { cell: "\u3000\uff23\uff21\uff34 in a &amp; box",
                                             board: "img.example.net/b", href: "./htm/cat_thread.htm" });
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
  assert.deepEqual(page.search_texts([cat, no_time, board_ref], parse), [
    "\u0020cat in a & box\nimg.example.net/b\ncat_thread.htm",
    "\u0020bold words\n\n\u306d\u3053.htm",
    "\u0020line\na&b\nx&y.htm"
  ]);
  assert.deepEqual(page.search_texts([], parse), []);
});

test("matching keeps the items whose text holds the needle, in their order", () => {
  const order = [{ text: "cat\nb\nx" }, { text: "dog\nb\ny" }, { text: "cats\nc\nz" }];
  assert.deepEqual(page.matching(order, "cat"), [order[0], order[2]]);
  assert.deepEqual(page.matching(order, "\nb\n"), [order[0], order[1]]);
  assert.deepEqual(page.matching(order, "bird"), []);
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
  assert.equal(page.out_of(0, 2500), "0 / 2500");
});
