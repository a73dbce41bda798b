// The catalogue page's own script: a second view (a grid of thumbnails) in three sizes, the sorts,
// the search (over the first lines, and over every post once the text files beside the page are
// loaded, which the first search does), a choice of board and of the thread's state, the threads
// opened marked read and those saved since the last visit marked new, words that hide threads, and
// the entries shown 200 to a page, only those on view made elements. Where the user is (the page,
// the choices, the scroll) is kept in the URL's fragment and in localStorage, so that Back, a
// reload and opening the file again come back to it. The build puts it into the head's script
// element (cmake/catalogue_head.cmake, from head.htm.in), where the page's policy admits it by the
// SHA-256 of these bytes, which therefore never hold that element's tags. It is ES5, so that every
// browser with the few features it tests for runs it; a browser without them keeps the page as
// written, the whole list. Under Node.js, where there is no document, it only hands its functions
// on text to the unit tests (tests/js/catalogue_test.js).
(function () {
  "use strict";
  var window_like = typeof window === "object" ? window : global;
  var page_size = 200;
  // The first of each is what a page gets that has not chosen.
  var views = ["list", "grid"];
  var sorts = ["newest", "oldest", "replies", "saved"];
  var sizes = ["medium", "small", "large"];
  // The state select's values: every state, nothing said, and each state an entry can have.
  var thread_states = ["", "none", "expiring", "full", "deleted", "gone"];
  // What pages before these kept, for every catalogue alike: still read where a catalogue has
  // nothing of its own kept.
  var view_key = "morivane-catalogue-view";
  var sort_key = "morivane-catalogue-sort";
  // Read marks kept for each catalogue at the most; the oldest go first.
  var mark_limit = 20000;
  var patterns = {
    posted: /\sdata-posted="([^"]*)"/,
    replies: /\sdata-replies="([^"]*)"/,
    saved: /\sdata-saved="([^"]*)"/,
    board: /\sdata-board="([^"]*)"/,
    board_name: /\sdata-board-name="([^"]*)"/,
    thread: /\sdata-thread="([^"]*)"/,
    state: /\sdata-state="([^"]*)"/,
    deleted: /\sdata-deleted="([^"]*)"/,
    href: /\shref="([^"]*)"/
  };
  var markup = /<!--[\s\S]*?-->|<[A-Za-z\/!?][^>]*>/g;

  // What works on the entries' text alone.

  // `value` where it is one of `allowed`, else the first of them.
  function chosen(value, allowed) {
    return allowed.indexOf(value) >= 0 ? value : allowed[0];
  }
  // Letter case, full-width or half-width forms and katakana or hiragana aside; the long vowel
  // mark and the small kana stay as they are.
  function fold(text) {
    return hiragana_of(text.normalize("NFKC").toLowerCase());
  }
  // Katakana as hiragana, those that have one: ァ to ヶ, ヽ and ヾ. The text goes through an array
  // of its code units, once one is found: the posts' text runs to a hundred megabytes.
  function hiragana_of(text) {
    var codes = null;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      var kana = (c >= 0x30a1 && c <= 0x30f6) || c === 0x30fd || c === 0x30fe;
      if (kana && !codes) {
        if (!window_like.Uint16Array) return hiragana_slowly(text);
        codes = new window_like.Uint16Array(text.length);
        for (var k = 0; k < i; k++) codes[k] = text.charCodeAt(k);
      }
      if (codes) codes[i] = kana ? c - 0x60 : c;
    }
    if (!codes) return text;
    var out = "";
    for (var at = 0; at < codes.length; at += 8192) {
      out += String.fromCharCode.apply(null, codes.subarray(at, at + 8192));
    }
    return out;
  }
  function hiragana_slowly(text) {
    var out = "";
    var from = 0;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      if ((c >= 0x30a1 && c <= 0x30f6) || c === 0x30fd || c === 0x30fe) {
        out += text.substring(from, i) + String.fromCharCode(c - 0x60);
        from = i + 1;
      }
    }
    return from === 0 ? text : out + text.substring(from);
  }
  // The posts' text is searched as written, never folded: folding a hundred megabytes takes
  // seconds, a regular expression over them a tenth of one. Each character of the folded word
  // becomes the class of those that fold to it (unfolded_forms, made from fold itself over the
  // Basic Multilingual Plane, once); a character of a base and a mark (が, or an accented letter)
  // is matched as its two parts too (か and U+3099 or its half-width form), a kana that takes a
  // voiced mark not where one follows it (ｶﾞ folds to が, not to か), and a character that folds
  // to several (㍻ to 平成) where the word has all of them. "*/" is written "*", U+0003, "/" in
  // the text's files.
  var unfolded = null;
  var voicing_marks = "[\\u3099\\u309a\\uff9e\\uff9f]";
  var word_patterns = {};
  function unfolded_forms() {
    if (unfolded) return unfolded;
    var forms = { one: {}, several: {} };
    for (var c = 0; c < 0x10000; c++) {
      if (c >= 0xd800 && c <= 0xdfff) continue;
      var raw = String.fromCharCode(c);
      var folded = fold(raw);
      if (folded === raw || folded === "") continue;
      var into = folded.length === 1 ? forms.one : forms.several;
      var key = "k" + folded.charAt(0);
      if (!into[key]) into[key] = [];
      into[key].push(folded.length === 1 ? raw : { folded: folded, raw: raw });
    }
    unfolded = forms;
    return forms;
  }
  function escaped(c) {
    var hex = c.charCodeAt(0).toString(16);
    while (hex.length < 4) hex = "0" + hex;
    return "\\u" + hex;
  }
  // The class of the characters that fold to `c`, `c` among them.
  function class_of(c) {
    var forms = unfolded_forms().one["k" + c] || [];
    var out = "[" + escaped(c);
    for (var i = 0; i < forms.length; i++) out += escaped(forms[i]);
    return out + "]";
  }
  function takes_mark(c) {
    return (c + "\u3099").normalize("NFC").length === 1 ||
           (c + "\u309a").normalize("NFC").length === 1;
  }
  // The pattern of the folded `word` from `at` on; `several` is how many more characters that
  // fold to several may be tried (each doubles what follows it).
  function word_source(word, at, several) {
    if (at >= word.length) return "";
    var c = word.charAt(at);
    var code = word.charCodeAt(at);
    var one, step = 1;
    if (code >= 0xd800 && code <= 0xdbff && at + 1 < word.length) {
      one = escaped(c) + escaped(word.charAt(at + 1));
      step = 2;
    } else {
      one = class_of(c);
      if (takes_mark(c)) one += "(?!" + voicing_marks + ")";
      var parts = c.normalize("NFD");
      if (parts.length === 2) {
        one = "(?:" + one + "|" + class_of(parts.charAt(0)) + class_of(parts.charAt(1)) + ")";
      }
      if (c === "*" && word.charAt(at + 1) === "/") one += "\\u0003?";
    }
    var source = one + word_source(word, at + step, several);
    var longer = several > 0 ? unfolded_forms().several["k" + c] || [] : [];
    var others = [];
    for (var i = 0; i < longer.length; i++) {
      if (word.substring(at, at + longer[i].folded.length) !== longer[i].folded) continue;
      others.push(escaped(longer[i].raw) +
                  word_source(word, at + longer[i].folded.length, several - 1));
    }
    return others.length === 0 ? source : "(?:" + source + "|" + others.join("|") + ")";
  }
  // The expression that finds the folded `word` in text as written (global: exec goes on from
  // its lastIndex).
  function word_pattern(word) {
    var key = "k" + word;
    if (!word_patterns[key]) word_patterns[key] = new RegExp(word_source(word, 0, 3), "g");
    return word_patterns[key];
  }
  // The first place in `text` from `from` where `word` (folded) is, as { at, length }; null for
  // none.
  function found_in(text, word, from) {
    var pattern = word_pattern(word);
    pattern.lastIndex = from;
    var found = pattern.exec(text);
    return found ? { at: found.index, length: found[0].length } : null;
  }
  function is_entry(line) {
    return /^<tr[\s>]/i.test(line);
  }
  function opening_tag(line) {
    return line.substring(0, line.indexOf(">"));
  }
  function value_in(text, name) {
    var found = patterns[name].exec(text);
    return found ? found[1] : "";
  }
  function number_in(text, name) {
    var value = value_in(text, name);
    return value ? Number(value) : NaN;
  }
  // What the sorts order an entry by, from its opening tag; NaN where the entry does not say.
  function sort_keys(line) {
    var tag = opening_tag(line);
    return {
      posted: number_in(tag, "posted"),
      replies: number_in(tag, "replies"),
      saved: number_in(tag, "saved")
    };
  }
  // Entries with the value come first, larger first unless `rising`; then the page's own order.
  // A not-found page (gone) comes after every thread, whatever the sort.
  function by(key, rising) {
    return function (a, b) {
      if (!a.gone !== !b.gone) return a.gone ? 1 : -1;
      var x = a[key], y = b[key];
      if (x === y || (x !== x && y !== y)) return a.index - b.index;
      if (x !== x) return 1;
      if (y !== y) return -1;
      return rising ? x - y : y - x;
    };
  }
  var orders = {
    oldest: by("posted", true),
    replies: by("replies", false),
    saved: by("saved", false)
  };
  // The first of the sorts after the page's own order that is not in `sorted` yet, or null.
  function next_unsorted(sorted) {
    for (var n = 1; n < sorts.length; n++) {
      if (!sorted[sorts[n]]) return sorts[n];
    }
    return null;
  }

  // The lines of the text after the script: the entries, one item each in the page's order, and
  // what the head has after the script (before) and the tail (after). An item's facts (posted to
  // key) are read from its line when first wanted (known), its filter texts (text, first) too.
  function split_page(text) {
    var lines = text.split("\n");
    var parts = { before: [], items: [], after: [] };
    for (var i = 0; i < lines.length; i++) {
      if (is_entry(lines[i])) {
        parts.items.push({ line: lines[i], index: parts.items.length, entry: null, text: null,
                           first: null, known: false, posted: NaN, replies: NaN, saved: NaN,
                           board: "", board_name: "", key: "", fresh: false, state: "",
                           deleted: NaN, gone: false });
      } else {
        (parts.items.length > 0 ? parts.after : parts.before).push(lines[i]);
      }
    }
    return parts;
  }
  // The first `size` entries of `text`, read so far, and the lines before them; null while the
  // text ends before they are all in. Fewer lines than `size` when the entries end sooner.
  function first_page(text, size) {
    var found = { before: [], lines: [] };
    for (var at = 0; found.lines.length < size; ) {
      var end = text.indexOf("\n", at);
      if (end < 0) return null;
      var line = text.substring(at, end);
      at = end + 1;
      if (is_entry(line)) {
        found.lines.push(line);
      } else if (found.lines.length > 0) {
        break;
      } else {
        found.before.push(line);
      }
    }
    return found;
  }

  // What the filter looks in, as written in the entry: the text of its second cell without the
  // markup, its board with the board's name and the thread's number, and its link.
  function search_parts(line) {
    var start = line.indexOf("</td>");
    var end = line.lastIndexOf("<td class=\"facts\">");
    if (end < 0) end = line.lastIndexOf("</tr>");
    var tag = opening_tag(line);
    var who = [];
    var parts = ["board", "board_name", "thread"];
    for (var i = 0; i < parts.length; i++) {
      var value = value_in(tag, parts[i]);
      if (value) who.push(value);
    }
    return {
      cell: start >= 0 && end > start ? line.substring(start, end).replace(markup, "") : "",
      board: who.join(" "),
      href: value_in(line, "href")
    };
  }
  // The texts with their character references decoded, all at once by `parse`, which takes the
  // markup of paragraphs and gives their texts; most texts have none and are left as they are.
  function decoded(texts, parse) {
    var parts = [];
    var at = [];
    for (var i = 0; i < texts.length; i++) {
      if (texts[i].indexOf("&") < 0) continue;
      at.push(i);
      parts.push("<p>" + texts[i].replace(/</g, "&lt;") + "</p>");
    }
    if (at.length === 0) return texts;
    var found = parse(parts.join(""));
    for (var k = 0; k < at.length && k < found.length; k++) texts[at[k]] = found[k];
    return texts;
  }
  // The page's name in a link (decoded), without the folder.
  function page_name(href) {
    var name = href.indexOf("./htm/") === 0 ? href.substring(6) : href;
    try {
      name = decodeURIComponent(name);
    } catch (e) {}
    return name;
  }
  // The folded texts the filter looks in, one for each of the entries' `lines`: `text`, the first
  // line, the board and the page's name, and `first`, the first line alone, which hidden words
  // are looked for in. Each part is folded alone: a line end between them folds with neither.
  function search_texts(lines, parse) {
    var cells = [];
    var boards = [];
    var names = [];
    for (var i = 0; i < lines.length; i++) {
      var parts = search_parts(lines[i]);
      cells.push(parts.cell);
      boards.push(parts.board);
      names.push(parts.href);
    }
    decoded(cells, parse);
    decoded(boards, parse);
    decoded(names, parse);
    var texts = [];
    for (var k = 0; k < cells.length; k++) {
      var first = fold(cells[k]);
      texts.push({ text: first + "\n" + fold(boards[k]) + "\n" + fold(page_name(names[k])),
                   first: first });
    }
    return texts;
  }
  // The search. What the box says, as words (query_of): each is looked for as it stands, folded, in
  // the entry's text (the first line, board and page name), in the posts' text where the catalogue
  // has it, and for a number in the thread's and the posts' numbers, for a date in the posts'
  // times; a thread is kept when it has every word and none of those the query excludes. `scope`
  // "opening" looks in the opening post alone of the posts. The posts' text comes as one string
  // for each entry (raw), each post's number, time and text between field_gap, the posts between
  // post_gap, and is searched folded whole (body), each hit then placed in its field.
  var scopes = ["all", "opening"];
  var field_gap = "\u0001";
  var post_gap = "\u0002";
  // The words of the box's text: spaces between them, a quoted phrase one word ("..." or “...”),
  // a word after "-" one that excludes. Each as { text, number, date }: its folded text, the digits
  // of a number ("123" or "No.123") and a date ("24/06/10"), or "".
  function query_of(text) {
    var folded = fold(text || "");
    var query = { words: [], excluded: [] };
    var pattern = /(-?)(?:"([^"]*)"?|\u201c([^\u201d]*)\u201d?|(\S+))/g;
    for (var found = pattern.exec(folded); found; found = pattern.exec(folded)) {
      var phrase = found[2] !== undefined ? found[2] : found[3];
      var word = phrase !== undefined ? phrase : found[4];
      var excluding = found[1] === "-";
      if (excluding && word === "" && phrase === undefined) word = "-";
      if (word === "") continue;
      if (excluding && word === "-") excluding = false;
      var number = /^(?:no\.?)?([0-9]+)$/.exec(word);
      var date = /^[0-9]{2}\/[0-9]{2}\/[0-9]{2}$/.test(word) ? word : "";
      (excluding ? query.excluded : query.words).push(
        { text: word, number: number ? String(Number(number[1])) : "", date: date });
    }
    return query;
  }
  function is_blank(query) {
    return query.words.length === 0 && query.excluded.length === 0;
  }
  // The item with its posts' text, as the text files give it.
  function with_text(item, raw) {
    item.raw = raw || "";
    item.posts = null;
    item.match_key = null;
    return item;
  }
  // The posts of the text, each [number, time, text].
  function posts_of(raw) {
    var posts = raw ? raw.split(post_gap) : [];
    for (var i = 0; i < posts.length; i++) {
      var fields = posts[i].split(field_gap);
      while (fields.length < 3) fields.push("");
      posts[i] = fields;
    }
    return posts;
  }
  function item_posts(item) {
    if (!item.posts) item.posts = posts_of(item.raw || "");
    return item.posts;
  }
  // The part of the posts' text an item's search looks in for `scope`: all of it, or its first
  // post.
  function scoped_body(item, scope) {
    if (!item.raw) return "";
    if (scope !== "opening") return item.raw;
    var gap = item.raw.indexOf(post_gap);
    return gap < 0 ? item.raw : item.raw.substring(0, gap);
  }
  // Which field of its post place `at` of the posts' text is in: 0 the number, 1 the time, 2 the
  // text.
  function field_at(body, at) {
    var start = at > 0 ? body.lastIndexOf(post_gap, at - 1) + 1 : 0;
    var first = body.indexOf(field_gap, start);
    if (first < 0 || first >= at) return 0;
    var second = body.indexOf(field_gap, first + 1);
    return second < 0 || second >= at ? 1 : 2;
  }
  // Whether the posts' text has `needle` in field `field` of a post, and at the field's start
  // when `at_start`.
  function field_has(body, needle, field, at_start) {
    for (var at = body.indexOf(needle); at >= 0; at = body.indexOf(needle, at + 1)) {
      if (field_at(body, at) !== field) continue;
      var before = at > 0 ? body.charAt(at - 1) : post_gap;
      if (!at_start || before === post_gap || before === field_gap) return true;
    }
    return false;
  }
  // Whether the posts' text has the folded `word` in the text of a post.
  function text_has(body, word) {
    for (var hit = found_in(body, word, 0); hit; hit = found_in(body, word, hit.at + 1)) {
      if (field_at(body, hit.at) === 2) return true;
    }
    return false;
  }
  // Whether the item (its text, its posts' raw text, thread and posted_date) has `word`.
  function item_has(item, word, scope) {
    if (item.text && item.text.indexOf(word.text) >= 0) return true;
    var body = scoped_body(item, scope);
    if (body && text_has(body, word.text)) return true;
    if (word.number && item.thread && String(Number(item.thread)) === word.number) return true;
    if (word.date && item.posted_date === word.date) return true;
    if (word.number && body && field_has(body, word.number + field_gap, 0, true)) return true;
    return word.date !== "" && body !== "" && field_has(body, word.date + "(", 1, true);
  }
  function item_matches(item, query, scope) {
    for (var i = 0; i < query.words.length; i++) {
      if (!item_has(item, query.words[i], scope)) return false;
    }
    for (var k = 0; k < query.excluded.length; k++) {
      if (item_has(item, query.excluded[k], scope)) return false;
    }
    return true;
  }
  // The items of `order` that the query keeps, in that order. With a `key` (the query and scope
  // as one text), each item keeps what it gave for that key until its text changes (with_text), so
  // that the text coming a chunk at a time is searched once.
  function matching(order, query, scope, key) {
    var kept = [];
    for (var i = 0; i < order.length; i++) {
      var item = order[i];
      var hit;
      if (key !== undefined && item.match_key === key) {
        hit = item.match;
      } else {
        hit = item_matches(item, query, scope);
        if (key !== undefined) {
          item.match_key = key;
          item.match = hit;
        }
      }
      if (hit) kept.push(item);
    }
    return kept;
  }
  // The posts of a kept item that have one of the query's words: how many, and the first of those
  // that have the most of them (its index in its posts), -1 for none.
  function post_hits(item, query, scope) {
    var posts = posts_of(scoped_body(item, scope));
    var best = -1, most = 0, count = 0;
    for (var i = 0; i < posts.length; i++) {
      var has = 0;
      for (var k = 0; k < query.words.length; k++) {
        var word = query.words[k];
        if (found_in(posts[i][2], word.text, 0) || (word.number && posts[i][0] === word.number) ||
            (word.date && posts[i][1].substring(0, 9) === word.date + "(")) {
          has++;
        }
      }
      if (has > 0) count++;
      if (has > most) {
        most = has;
        best = i;
      }
    }
    return { count: count, post: best };
  }
  // The part of `text` to show around the first place it has one of `words` (folded texts):
  // before, hit and after, at most `room` characters either side of the hit, with "…" where cut.
  // Without a hit, its start. `written` is a post's text as the text's files write it, each "*/"
  // split; it is shown whole again.
  function cut_around(written, words, room) {
    var text = written.replace(/\u0003/g, "");
    var hit_start = -1, hit_end = -1;
    for (var i = 0; i < words.length; i++) {
      var hit = words[i] ? found_in(text, words[i], 0) : null;
      if (hit && (hit_start < 0 || hit.at < hit_start)) {
        hit_start = hit.at;
        hit_end = hit.at + hit.length;
      }
    }
    if (hit_start < 0) {
      var cut = text.length > room * 2;
      return { before: "", hit: "", after: cut ? text.substring(0, room * 2) + "\u2026" : text };
    }
    var from = Math.max(0, hit_start - room);
    var to = Math.min(text.length, hit_end + room);
    // Never half a character of two UTF-16 units.
    if (from > 0 && /[\udc00-\udfff]/.test(text.charAt(from))) from--;
    if (to < text.length && /[\ud800-\udbff]/.test(text.charAt(to - 1))) to++;
    return { before: (from > 0 ? "\u2026" : "") + text.substring(from, hit_start),
             hit: text.substring(hit_start, hit_end),
             after: text.substring(hit_end, to) + (to < text.length ? "\u2026" : "") };
  }
  // "3レス一致": how many posts have a word.
  function hits_text(count) {
    return String(count) + "レス一致";
  }
  // The date of a time (ms) on the board's clock, Japan time: "24/06/10"; "" for NaN.
  function board_date(milliseconds) {
    if (milliseconds !== milliseconds) return "";
    var day = new Date(milliseconds + 9 * 3600 * 1000);
    var two = function (n) {
      return (n < 10 ? "0" : "") + String(n);
    };
    return two(day.getUTCFullYear() % 100) + "/" + two(day.getUTCMonth() + 1) + "/" +
           two(day.getUTCDate());
  }
  // The nonce in the page's policy: the one the search's text files are named by and loaded with.
  function policy_nonce(policy) {
    var found = /'nonce-([0-9a-f]{32})'/.exec(policy || "");
    return found ? found[1] : "";
  }
  // The file of the text's chunk `number` (from 1).
  function chunk_path(nonce, number) {
    var digits = String(number);
    while (digits.length < 4) digits = "0" + digits;
    return "cat/text/" + nonce + "-" + digits + ".js";
  }

  // What a thread is known by over runs of the program, whatever its place in the list: its board
  // and thread number where the entry has both, else the name of the page it links; "" for an
  // entry without either.
  function thread_key(line) {
    var tag = opening_tag(line);
    var board = value_in(tag, "board");
    var thread = value_in(tag, "thread");
    if (board && thread) return "t " + board + " " + thread;
    var href = value_in(line, "href");
    return href ? "p " + page_name(href) : "";
  }
  // The entry's state, as the state select names it: "gone", "full", "expiring", "deleted" (posts
  // deleted, nothing else said) or "none".
  function entry_state(line) {
    var tag = opening_tag(line);
    var said = value_in(tag, "state");
    if (said === "gone" || said === "full" || said === "expiring") return said;
    return Number(value_in(tag, "deleted")) > 0 ? "deleted" : "none";
  }
  // Whether an entry's state is the one the state select chose ("" for every state): a thread
  // with posts deleted is chosen by "deleted" whatever else its page says.
  function state_chosen(item, chosen_state) {
    if (!chosen_state) return true;
    if (chosen_state === "deleted") return item.deleted > 0;
    return item.state === chosen_state;
  }
  // The entry's board and the board's name, as written in its opening tag ("" where not).
  function entry_board(line) {
    var tag = opening_tag(line);
    return { board: value_in(tag, "board"), name: value_in(tag, "board_name") };
  }
  // The boards of `items` (each with its board and board_name) and how many threads each has,
  // the most first, then by board; a board's name is the first one its entries give. The threads
  // without a board come last, as the board "".
  function board_counts(items) {
    var found = {};
    var boards = [];
    for (var i = 0; i < items.length; i++) {
      var key = "b " + items[i].board;
      if (!found[key]) {
        found[key] = { board: items[i].board, name: "", count: 0 };
        boards.push(found[key]);
      }
      found[key].count++;
      if (!found[key].name) found[key].name = items[i].board_name;
    }
    return boards.sort(function (a, b) {
      if (!a.board !== !b.board) return a.board ? -1 : 1;
      if (a.count !== b.count) return b.count - a.count;
      return a.board < b.board ? -1 : a.board > b.board ? 1 : 0;
    });
  }
  // The board select's value for a board: "-" for the threads without one ("" is every board).
  function board_value(board) {
    return board || "-";
  }
  // What the board select shows for `board` (one of board_counts'): `name`, its name or else the
  // board itself, decoded, and its count.
  function board_label(board, name) {
    return (board.board ? name || board.board : "板なし") + "（" + board.count + "）";
  }

  // The hidden words: those of `text`, one a line, blank ones and repeats (as folded) left out.
  function word_list(text) {
    var words = [];
    var lines = text ? text.split("\n") : [];
    for (var i = 0; i < lines.length; i++) words = with_word(words, lines[i]);
    return words;
  }
  // `words` with `word` (its spaces at the ends trimmed) at their end, unless it is blank or one of
  // them already, as folded.
  function with_word(words, word) {
    var trimmed = word.replace(/^\s+|\s+$/g, "");
    if (!trimmed) return words;
    var folded = fold(trimmed);
    for (var i = 0; i < words.length; i++) {
      if (fold(words[i]) === folded) return words;
    }
    return words.concat([trimmed]);
  }
  // Whether the folded first line `first` holds one of the folded `words`.
  function ng_hit(first, words) {
    for (var i = 0; i < words.length; i++) {
      if (first.indexOf(words[i]) >= 0) return true;
    }
    return false;
  }

  // The read marks: the time each thread (by thread_key) was opened, kept as "key TAB time" lines.
  function marks_of(text) {
    var marks = {};
    var lines = text ? text.split("\n") : [];
    for (var i = 0; i < lines.length; i++) {
      var tab = lines[i].lastIndexOf("\t");
      var time = tab > 0 ? Number(lines[i].substring(tab + 1)) : NaN;
      if (time === time) marks[lines[i].substring(0, tab)] = time;
    }
    return marks;
  }
  // The lines of `marks`, the latest `limit` of them, oldest first.
  function marks_text(marks, limit) {
    var keys = Object.keys(marks).sort(function (a, b) {
      return marks[a] - marks[b] || (a < b ? -1 : a > b ? 1 : 0);
    });
    var lines = [];
    for (var i = Math.max(0, keys.length - limit); i < keys.length; i++) {
      lines.push(keys[i] + "\t" + marks[keys[i]]);
    }
    return lines.join("\n");
  }
  // A thread is new when it was saved after `since` (the newest save the last visit had; NaN on a
  // first visit, which has none new) and not opened since it was saved (read_at, or undefined).
  function is_new(saved, since, read_at) {
    return saved > since && !(read_at >= saved);
  }
  // The newest of the items' saves; NaN where none says.
  function newest_saved(items) {
    var newest = NaN;
    for (var i = 0; i < items.length; i++) {
      if (items[i].saved > newest || newest !== newest) newest = items[i].saved;
    }
    return newest;
  }

  // The items of `order` that `choice` keeps, in that order, and how many its hidden words hid:
  // choice.board (one board_value, "" for every board), state (one of the state select's values,
  // "" or absent for every state), query (query_of the box), scope and key (matching's),
  // only_new, words (folded hidden words) and show_hidden (those hidden shown all the same, but
  // still counted). The items have what the choice needs: board, text, fresh, first, and for the
  // query what item_has reads.
  function narrowed(order, choice) {
    var from = is_blank(choice.query) ? order :
      matching(order, choice.query, choice.scope, choice.key);
    var board = choice.board === "-" ? "" : choice.board;
    var shown = [];
    var hidden = 0;
    for (var i = 0; i < from.length; i++) {
      var item = from[i];
      if (choice.board && item.board !== board) continue;
      if (choice.state && !state_chosen(item, choice.state)) continue;
      if (choice.only_new && !item.fresh) continue;
      if (choice.words.length > 0 && ng_hit(item.first, choice.words)) {
        hidden++;
        if (!choice.show_hidden) continue;
      }
      shown.push(item);
    }
    return { shown: shown, hidden: hidden };
  }

  // The pager: page `page` (from 0) of `total` entries, brought within the pages there are, and
  // the entries on it, from `start` up to `end`.
  function page_view(page, total, size) {
    var pages = Math.max(1, Math.ceil(total / size));
    var at = Math.max(0, Math.min(page, pages - 1));
    return { page: at, pages: pages, start: at * size, end: Math.min(total, (at + 1) * size) };
  }
  // The page a pager's button `value` turns page `page` to; page_view brings it within the pages.
  function turned(value, page, total, size) {
    if (value === "first") return 0;
    if (value === "previous") return page - 1;
    if (value === "next") return page + 1;
    if (value === "last") return Math.ceil(total / size) - 1;
    return page;
  }
  // The page (from 0) that the page number typed, `text`, names, brought within `pages`; null for
  // what is not a number. Full-width digits are digits.
  function jumped(text, pages) {
    var digits = fold(text).replace(/^\s+|\s+$/g, "");
    if (!/^[0-9]+$/.test(digits)) return null;
    return Math.max(0, Math.min(Number(digits), pages) - 1);
  }
  // Whether the button `value` has nowhere to go from the page of `view` (a page_view); the jump
  // to a page number always has.
  function held_back(value, view) {
    if (value === "jump") return false;
    var back = value === "first" || value === "previous";
    return back ? view.page === 0 : view.page === view.pages - 1;
  }
  // "3 / 13": the page of the pager.
  function out_of(part, whole) {
    return String(part) + " / " + String(whole);
  }
  // "3000件中 161件": the entries shown of all of them.
  function count_text(shown, total) {
    return String(total) + "件中 " + String(shown) + "件";
  }
  function hidden_text(hidden) {
    return "NGワードで隠したスレ " + String(hidden) + "件";
  }
  // Of `count` boxes in the order of the page, each at least as low as the one before, the first
  // whose bottom (bottom_of(i)) is below `edge`; `count` where none is.
  function first_below(count, bottom_of, edge) {
    var low = 0, high = count;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (bottom_of(middle) > edge) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  // Where the user is: the page (from 0), the search's text and scope, the sort, view, size, board
  // and state, the new threads only, the hidden ones shown, and the entry of the page at the top of
  // the screen (at, from 0). The URL's fragment and the storage hold it as "p=2&q=...", the page
  // counted from 1 and always written, the rest only where they are not the first choice.
  var place_default = { page: 0, filter: "", scope: scopes[0], sort: sorts[0], view: views[0],
                        size: sizes[0], board: "", thread_state: "", only_new: false,
                        show_hidden: false, at: 0 };
  var place_fields = [["p", "page"], ["q", "filter"], ["scope", "scope"], ["sort", "sort"],
                      ["view", "view"], ["size", "size"], ["board", "board"],
                      ["state", "thread_state"], ["new", "only_new"],
                      ["ng", "show_hidden"], ["at", "at"]];
  function whole_number(text) {
    return /^[0-9]{1,9}$/.test(text) ? Number(text) : -1;
  }
  // The place a fragment or a kept text ("#" or not) says, what it does not say as by default;
  // null where it says nothing of a place (another page's fragment, or none).
  function place_of(text) {
    var fields = {};
    var said = false;
    var pairs = (text || "").replace(/^#/, "").split("&");
    for (var i = 0; i < pairs.length; i++) {
      var equals = pairs[i].indexOf("=");
      if (equals < 0) continue;
      var value = pairs[i].substring(equals + 1);
      try {
        value = decodeURIComponent(value.replace(/\+/g, " "));
      } catch (e) {
        continue;
      }
      for (var f = 0; f < place_fields.length; f++) {
        if (place_fields[f][0] !== pairs[i].substring(0, equals)) continue;
        fields[place_fields[f][1]] = value;
        said = true;
      }
    }
    if (!said) return null;
    var page = whole_number(fields.page || "");
    var at = whole_number(fields.at || "");
    return {
      page: page > 0 ? page - 1 : 0,
      filter: fields.filter || "",
      scope: chosen(fields.scope, scopes),
      sort: chosen(fields.sort, sorts),
      view: chosen(fields.view, views),
      size: chosen(fields.size, sizes),
      board: fields.board || "",
      thread_state: chosen(fields.thread_state, thread_states),
      only_new: fields.only_new === "1",
      show_hidden: fields.show_hidden === "1",
      at: at > 0 ? at : 0
    };
  }
  // The text of `place`, for the fragment and the storage; place_of reads it back.
  function place_text(place) {
    var parts = [];
    for (var f = 0; f < place_fields.length; f++) {
      var name = place_fields[f][1];
      var value = place[name];
      if (name === "page") {
        value = value + 1;
      } else if (value === place_default[name]) {
        continue;
      } else if (value === true) {
        value = 1;
      }
      parts.push(place_fields[f][0] + "=" + encodeURIComponent(String(value)));
    }
    return parts.join("&");
  }
  // The key that catalogue `path` (its URL's path) keeps `what` under: pages opened from files
  // may all share one storage, so each catalogue keeps its own.
  function storage_key(path, what) {
    return "morivane-catalogue " + what + " " + path;
  }

  // Under Node.js: these functions, for the unit tests, and nothing done.
  if (typeof document === "undefined") {
    if (typeof module === "object" && module) {
      module.exports = {
        page_size: page_size, sorts: sorts, sizes: sizes, views: views, chosen: chosen, fold: fold,
        is_entry: is_entry, sort_keys: sort_keys, by: by, orders: orders,
        next_unsorted: next_unsorted, split_page: split_page, first_page: first_page,
        search_parts: search_parts, decoded: decoded, page_name: page_name,
        search_texts: search_texts, matching: matching, thread_key: thread_key,
        scopes: scopes, query_of: query_of, is_blank: is_blank, item_has: item_has,
        item_matches: item_matches, post_hits: post_hits, word_pattern: word_pattern,
        cut_around: cut_around, hits_text: hits_text, with_text: with_text, posts_of: posts_of,
        field_at: field_at,
        policy_nonce: policy_nonce, chunk_path: chunk_path, hiragana_of: hiragana_of,
        board_date: board_date,
        entry_board: entry_board, entry_state: entry_state, state_chosen: state_chosen,
        board_counts: board_counts, board_value: board_value,
        board_label: board_label, word_list: word_list, with_word: with_word, ng_hit: ng_hit,
        marks_of: marks_of, marks_text: marks_text, is_new: is_new, newest_saved: newest_saved,
        narrowed: narrowed, page_view: page_view, turned: turned, jumped: jumped,
        held_back: held_back, out_of: out_of, count_text: count_text, hidden_text: hidden_text,
        first_below: first_below, place_default: place_default, place_of: place_of,
        place_text: place_text, storage_key: storage_key
      };
    }
    return;
  }

  // The page. Everything the script keeps is in one object, `state`, made by begin():
  //   the elements: root, controls, pager, filter, rest (the text after the script), maker (the
  //     template that makes elements of lines); those start() finds above the entries (the other
  //     controls, the count, the hidden words' editor); and what the script adds before the rest
  //     (added), among them the table, its body (list) and the pager under it (bottom);
  //   the place (view, sort, scope, size, board, only_new, show_hidden, page, at; the search's text
  //     is the box's, query the words it makes) and where it is kept: the URL's fragment, and localStorage (store) under the
  //     catalogue's path; the hidden words (words, and folded); the read marks (marks) and the
  //     newest save of the last visit (since), which sessionStorage (session) holds while the
  //     browser's tab is open, so that a reload or Back shows the same threads new;
  //   the entries: items (the page's order), sorted (each sort's order, made when first wanted),
  //     known (the items have their facts), counted (the boards and the new threads are counted),
  //     indexed (how many have their filter texts), shown (those the choices keep, in the sort's
  //     order) and hidden (how many the words hid), page (the page of them on view); text, the
  //     search's text files as they come (load_text), which give the items their posts (raw); early (the
  //     elements of the first page, made before the rest is in) and watch, which makes them.

  function web_store(name) {
    try {
      var store = window[name];
      store.getItem(view_key);
      return store;
    } catch (e) {
      return null;
    }
  }
  function recall_text(store, key) {
    var value = null;
    try {
      value = store ? store.getItem(key) : null;
    } catch (e) {
      value = null;
    }
    return value;
  }
  function remember(store, key, value) {
    try {
      if (store) store.setItem(key, value);
    } catch (e) {}
  }
  function kept_key(state, what) {
    return storage_key(state.path, what);
  }

  function entry_from(state, line) {
    state.maker.innerHTML = line;
    return state.maker.content.firstElementChild || document.createElement("tr");
  }
  function entry_of(state, item) {
    if (!item.entry) {
      item.entry = entry_from(state, item.line);
      item.entry.catalogue_index = item.index;
    }
    return item.entry;
  }
  // The texts of the paragraphs in `html`, as decoded's `parse`.
  function paragraph_texts(state, html) {
    state.maker.innerHTML = html;
    var nodes = state.maker.content.childNodes;
    var texts = [];
    for (var i = 0; i < nodes.length; i++) texts.push(nodes[i].textContent);
    state.maker.innerHTML = "";
    return texts;
  }
  function parser(state) {
    return function (html) {
      return paragraph_texts(state, html);
    };
  }

  // Puts `html` before the rest: the parts of the page around the entries; `with_table`, the part
  // with the table they go into, and a second pager under it.
  function insert(state, html, with_table) {
    var shell = document.createElement("template");
    shell.innerHTML = html;
    var parts = shell.content;
    if (with_table) {
      state.table = parts.querySelector("table") || parts.appendChild(document.createElement("table"));
      state.list = state.table.tBodies[0] || state.table.appendChild(document.createElement("tbody"));
      state.bottom = state.pager.cloneNode(true);
      state.bottom.removeAttribute("id");
      state.table.parentNode.insertBefore(state.bottom, state.table.nextSibling);
    }
    for (var node = parts.firstChild; node; node = node.nextSibling) state.added.push(node);
    state.rest.parentNode.insertBefore(parts, state.rest);
  }
  function take_back(state) {
    for (var i = 0; i < state.added.length; i++) {
      var node = state.added[i];
      if (node.parentNode) node.parentNode.removeChild(node);
    }
    state.added = [];
    state.table = state.list = state.bottom = null;
  }

  // The item's facts, from its line.
  function know(state, item) {
    if (item.known) return;
    var keys = sort_keys(item.line);
    var board = entry_board(item.line);
    item.posted = keys.posted;
    item.replies = keys.replies;
    item.saved = keys.saved;
    item.board = board.board;
    item.board_name = board.name;
    item.state = entry_state(item.line);
    item.deleted = number_in(opening_tag(item.line), "deleted");
    item.gone = item.state === "gone";
    item.key = thread_key(item.line);
    item.thread = value_in(opening_tag(item.line), "thread");
    item.posted_date = board_date(item.posted);
    item.fresh = is_new(item.saved, state.since, state.marks[item.key]);
    item.known = true;
  }
  function know_all(state) {
    if (state.known) return;
    for (var i = 0; i < state.items.length; i++) know(state, state.items[i]);
    state.known = true;
  }
  // The marks of an entry on view, as classes after its own: read, new, and hidden by a word
  // (shown all the same). The class is set only where it changes, and the facts are read only
  // where there can be a mark: on a first visit there is none.
  function mark(state, item) {
    var entry = entry_of(state, item);
    if (entry.catalogue_class === undefined) entry.catalogue_class = entry.className;
    var classes = entry.catalogue_class;
    if (state.marked || state.since === state.since) {
      know(state, item);
      if (state.marks[item.key] !== undefined) classes += " read";
      if (item.fresh) classes += " new";
    }
    if (state.folded.length > 0 && item.first !== null && ng_hit(item.first, state.folded)) {
      classes += " ng";
    }
    if (entry.className !== classes) entry.className = classes;
    return entry;
  }

  // The first page, newest first, is on view as soon as its lines are in, before the rest, where
  // the place is the first page of them all.
  function watch_first_page(state, place) {
    state.watch = new MutationObserver(function () {
      var found = first_page(state.rest.textContent, page_size);
      if (!found) return;
      state.watch.disconnect();
      if (found.lines.length < page_size) return;
      try {
        insert(state, found.before.join("\n"), true);
        for (var i = 0; i < found.lines.length; i++) {
          var item = { line: found.lines[i], index: i, entry: null, text: null, first: null,
                       known: false, key: "", fresh: false };
          state.early.push(state.list.appendChild(mark(state, item)));
        }
      } catch (e) {
        take_back(state);
        state.early = [];
      }
    });
    if (place.sort === "newest" && place.page === 0 && !place.filter && !place.board &&
        !place.thread_state && !place.only_new && state.words.length === 0) {
      state.watch.observe(state.rest, { childList: true, characterData: true, subtree: true });
    }
  }

  // The entries from the rest, and around them what the head has after this script and the tail.
  function take_entries(state) {
    var parts = split_page(state.rest.textContent);
    state.items = parts.items;
    if (!state.table) insert(state, parts.before.join("\n"), true);
    insert(state, parts.after.join("\n"), false);
    for (var e = 0; e < state.early.length && e < state.items.length; e++) {
      state.items[e].entry = state.early[e];
      state.early[e].catalogue_index = e;
    }
  }
  // Gives the items up to `to` their filter texts.
  function index_to(state, to) {
    if (to <= state.indexed) return;
    var lines = [];
    for (var i = state.indexed; i < to; i++) lines.push(state.items[i].line);
    var texts = search_texts(lines, parser(state));
    for (var k = 0; k < texts.length; k++) {
      state.items[state.indexed + k].text = texts[k].text;
      state.items[state.indexed + k].first = texts[k].first;
    }
    state.indexed = to;
  }
  function order_of(state, name) {
    if (!state.sorted[name]) {
      know_all(state);
      state.sorted[name] = state.items.slice().sort(orders[name]);
    }
    return state.sorted[name];
  }
  function later(then) {
    if (window.requestIdleCallback) return window.requestIdleCallback(then);
    return setTimeout(then, 200);
  }
  // What the filter, the sorts, the boards and the new marks need is made ahead, a piece at a time
  // while the page is idle: first the facts, which the board select and the count of new threads
  // are made of.
  function prepare(state) {
    if (!state.counted) {
      state.counted = true;
      know_all(state);
      list_boards(state);
      show_fresh(state);
      keep_visit(state);
    } else if (state.indexed < state.items.length) {
      index_to(state, Math.min(state.items.length, state.indexed + 2000));
    } else {
      var name = next_unsorted(state.sorted);
      if (name === null) return;
      order_of(state, name);
    }
    later(function () {
      prepare(state);
    });
  }

  // The board select: every board with its threads, the chosen one still there should it have
  // none now.
  function list_boards(state) {
    if (!state.boards || state.boards_listed) return;
    know_all(state);
    var boards = board_counts(state.items);
    var names = [];
    for (var i = 0; i < boards.length; i++) names.push(boards[i].name || boards[i].board);
    decoded(names, parser(state));
    var pieces = document.createDocumentFragment();
    var all = document.createElement("option");
    all.value = "";
    all.textContent = "すべての板（" + state.items.length + "）";
    pieces.appendChild(all);
    var listed = false;
    for (var k = 0; k < boards.length; k++) {
      var option = document.createElement("option");
      option.value = board_value(boards[k].board);
      option.textContent = board_label(boards[k], names[k]);
      if (boards[k].board) option.title = boards[k].board;
      if (option.value === state.board) listed = true;
      pieces.appendChild(option);
    }
    if (state.board && !listed) {
      var gone = document.createElement("option");
      gone.value = state.board;
      gone.textContent = board_label({ board: state.board === "-" ? "" : state.board, count: 0 },
                                     "");
      pieces.appendChild(gone);
    }
    state.boards.textContent = "";
    state.boards.appendChild(pieces);
    state.boards.value = state.board;
    state.boards_listed = true;
  }
  // How many threads are new, beside the "new only" choice.
  function show_fresh(state) {
    if (!state.fresh_count || !state.known) return;
    var count = 0;
    for (var i = 0; i < state.items.length; i++) {
      if (state.items[i].fresh) count++;
    }
    state.fresh_count.textContent = "（" + count + "）";
  }
  // The newest save on the page is what the next visit's new threads are newer than, and on a
  // first visit what the tab's are.
  function keep_visit(state) {
    var newest = newest_saved(state.items);
    if (newest !== newest) return;
    var kept = Number(recall_text(state.store, kept_key(state, "visit")) || NaN);
    if (!(kept >= newest)) remember(state.store, kept_key(state, "visit"), String(newest));
    if (state.first_visit) remember(state.session, kept_key(state, "since"), String(newest));
  }

  // The search's text: its chunks, script files beside the page, each added as a script element
  // with the page's nonce once a search is made; the first says how many there are, and the rest
  // are asked for at once: Chromium reads them quickest so, on several threads (a few at a time in
  // their order took a third longer to the last). Each hands its entries' posts to
  // catalogue_text, which takes only those of this page's nonce: a function whose source's comment
  // holds them, each after entry_gap. The list is narrowed again as they come.
  var entry_gap = "\u0004";
  function load_text(state) {
    if (state.text.asked) return;
    state.text.asked = true;
    var policy = document.querySelector("meta[http-equiv='Content-Security-Policy' i]");
    state.text.nonce = policy_nonce(policy ? policy.getAttribute("content") : "");
    if (!state.text.nonce) return;
    window.catalogue_text = function (nonce, number, count, first, entries, posts) {
      take_text(state, nonce, number, count, first, entries, posts);
    };
    add_chunk(state, 1);
  }
  function add_chunk(state, number) {
    var script = document.createElement("script");
    script.nonce = state.text.nonce;
    script.charset = "utf-16le";
    script.src = chunk_path(state.text.nonce, number);
    script.onerror = function () {
      state.text.failed++;
      // The first failed: no more are known of.
      if (state.text.count === 0) state.text.count = 1;
      show_text_note(state);
      narrow_as_text_comes(state);
    };
    document.head.appendChild(script);
  }
  // The entries' posts from a chunk's function: what its comment holds, cut at each entry_gap.
  function chunk_entries(posts) {
    if (typeof posts !== "function") return [];
    var source = Function.prototype.toString.call(posts);
    var start = source.indexOf("/*");
    var end = source.lastIndexOf("*/");
    if (start < 0 || end < start + 2) return [];
    var entries = source.substring(start + 2, end).split(entry_gap);
    entries.shift();
    return entries;
  }
  function take_text(state, nonce, number, count, first, entries, posts) {
    if (nonce !== state.text.nonce || state.text.taken[number]) return;
    state.text.taken[number] = true;
    if (state.text.count === 0) {
      state.text.count = count;
      for (var n = 2; n <= count; n++) add_chunk(state, n);
    }
    var texts = chunk_entries(posts);
    for (var i = 0; i < texts.length && i < entries && first + i < state.items.length; i++) {
      with_text(state.items[first + i], texts[i]);
    }
    state.text.loaded++;
    show_text_note(state);
    narrow_as_text_comes(state);
  }
  // The list narrowed again with the text come so far: at once for the first chunk and the last,
  // in between at most every text_pause milliseconds, as each search goes over all that has come.
  var text_pause = 100;
  function narrow_as_text_comes(state) {
    var text = state.text;
    var all_in = text.loaded + text.failed >= text.count;
    if (text.waiting && !all_in) return;
    var wait = text.loaded === 1 || all_in ? 0 : Math.max(0, text.narrowed + text_pause - Date.now());
    if (text.waiting) clearTimeout(text.waiting);
    text.waiting = setTimeout(function () {
      text.waiting = null;
      text.narrowed = Date.now();
      if (!is_blank(state.query)) narrow(state, state.page);
    }, wait);
  }
  // While the text comes, how much of it is in.
  function show_text_note(state) {
    if (!state.text_note) return;
    var text = state.text;
    var done = text.count > 0 && text.loaded + text.failed >= text.count;
    state.text_note.hidden = done || !text.nonce;
    state.text_note.textContent = "本文を読み込み中（" + text.loaded + "/" + (text.count || "?") + "）";
  }
  // The entry with what its search found, under its first line: the post it is in (its number
  // and time), how many posts have a word, and the post's text around the first word, marked.
  // Made of text nodes only, whatever a post says. Without a search, the entry as it was.
  function show_hit(state, item, entry) {
    var cell = entry.cells && entry.cells[1];
    if (!cell) return entry;
    var old = item.hit_shown;
    var key = is_blank(state.query) || !item.raw ? "" : state.filter.value + "\n" + state.scope;
    if (old && old.key === key) return entry;
    if (old) cell.removeChild(old.element);
    item.hit_shown = null;
    if (!key) return entry;
    var hits = post_hits(item, state.query, state.scope);
    if (hits.post < 0) return entry;
    var post = item_posts(item)[hits.post];
    var words = [];
    for (var i = 0; i < state.query.words.length; i++) words.push(state.query.words[i].text);
    var cut = cut_around(post[2], words, 40);
    var box = document.createElement("div");
    box.className = "hit";
    var facts = document.createElement("span");
    facts.className = "hit-post";
    facts.textContent = (post[0] ? "No." + post[0] : "") + (post[1] ? " " + post[1] : "") + " " +
                        hits_text(hits.count);
    box.appendChild(facts);
    box.appendChild(document.createElement("br"));
    box.appendChild(document.createTextNode(cut.before));
    if (cut.hit) {
      var marked = document.createElement("mark");
      marked.textContent = cut.hit;
      box.appendChild(marked);
    }
    box.appendChild(document.createTextNode(cut.after));
    cell.appendChild(box);
    item.hit_shown = { key: key, element: box };
    return entry;
  }

  function show_pager(bar, view) {
    bar.hidden = view.pages < 2;
    bar.querySelector(".page").textContent = out_of(view.page + 1, view.pages);
    var buttons = bar.querySelectorAll("button");
    for (var k = 0; k < buttons.length; k++) buttons[k].disabled = held_back(buttons[k].value, view);
    var jump = bar.querySelector("input");
    if (jump) jump.max = String(view.pages);
  }
  function show(state) {
    var view = page_view(state.page, state.shown.length, page_size);
    state.page = view.page;
    var pieces = document.createDocumentFragment();
    for (var i = view.start; i < view.end; i++) {
      pieces.appendChild(show_hit(state, state.shown[i], mark(state, state.shown[i])));
    }
    state.list.textContent = "";
    state.list.appendChild(pieces);
    show_pager(state.pager, view);
    show_pager(state.bottom, view);
    if (state.count) state.count.textContent = count_text(state.shown.length, state.items.length);
    if (state.hidden_note) {
      state.hidden_note.hidden = state.hidden === 0 && !state.show_hidden;
      state.hidden_count.textContent = hidden_text(state.hidden);
    }
  }
  // The entries the choices keep, from page `page` on.
  function narrow(state, page) {
    state.query = query_of(state.filter ? state.filter.value : "");
    var choice = { board: state.board, state: state.thread_state, query: state.query,
                   scope: state.scope,
                   key: (state.filter ? state.filter.value : "") + "\n" + state.scope,
                   only_new: state.only_new, words: state.folded, show_hidden: state.show_hidden };
    var order = order_of(state, state.sort);
    var searching = !is_blank(choice.query);
    if (searching || choice.words.length > 0) index_to(state, state.items.length);
    if (choice.board || choice.state || choice.only_new || searching) know_all(state);
    if (searching) load_text(state);
    var found = narrowed(order, choice);
    state.shown = found.shown;
    state.hidden = found.hidden;
    state.page = page;
    show(state);
  }

  // The entry at the top of the screen: the first whose bottom is below the top; 0 while the top
  // of the list is on the screen.
  function top_entry(state) {
    var rows = state.list ? state.list.children : [];
    if (rows.length === 0 || state.list.getBoundingClientRect().top >= 0) return 0;
    var at = first_below(rows.length, function (i) {
      return rows[i].getBoundingClientRect().bottom;
    }, 0);
    return at < rows.length ? at : 0;
  }
  // The entries above are laid out only as they come near the screen, in sizes guessed until
  // then: once those near it have theirs (the next frame), the entry is put at the top again.
  function scroll_to_entry(state, at) {
    var rows = state.list.children;
    if (!(at > 0 && at < rows.length)) {
      window.scrollTo(0, 0);
      return;
    }
    var entry = rows[at];
    var put = function () {
      window.scrollTo(0, entry.getBoundingClientRect().top + window.pageYOffset);
      return window.pageYOffset;
    };
    var then = put();
    if (window.requestAnimationFrame) {
      window.requestAnimationFrame(function () {
        if (window.pageYOffset === then && entry.parentNode === state.list) put();
      });
    }
  }
  function place_now(state) {
    return { page: state.page, filter: state.filter ? state.filter.value : "",
             scope: state.scope, sort: state.sort, view: state.view, size: state.size,
             board: state.board, thread_state: state.thread_state, only_new: state.only_new,
             show_hidden: state.show_hidden, at: state.at };
  }
  // The place into the URL's fragment, replacing the history entry's (each keystroke its own
  // entry would make Back walk through them), and into the storage.
  function keep(state) {
    var text = place_text(place_now(state));
    if (window.history && history.replaceState && location.hash !== "#" + text) {
      try {
        history.replaceState(history.state, "", "#" + text);
      } catch (e) {}
    }
    remember(state.store, kept_key(state, "place"), text);
  }
  // The choices from `place`, into the controls as well, and the entries it was on.
  function go_to(state, place) {
    state.view = place.view;
    state.sort = place.sort;
    state.scope = place.scope;
    state.size = place.size;
    state.board = place.board;
    state.thread_state = place.thread_state;
    state.only_new = place.only_new;
    state.show_hidden = place.show_hidden;
    state.root.setAttribute("data-view", state.view);
    state.root.setAttribute("data-size", state.size);
    for (var c = 0; c < state.choices.length; c++) {
      state.choices[c].checked = state.choices[c].value === state.view;
    }
    if (state.sorter) state.sorter.value = state.sort;
    if (state.scoper) state.scoper.value = state.scope;
    if (state.sizer) state.sizer.value = state.size;
    if (state.board) list_boards(state);
    if (state.boards && state.boards_listed) state.boards.value = state.board;
    if (state.states) state.states.value = state.thread_state;
    if (state.fresh_box) state.fresh_box.checked = state.only_new;
    if (state.show_hidden_box) state.show_hidden_box.checked = state.show_hidden;
    if (state.filter) state.filter.value = place.filter;
    narrow(state, place.page);
    state.at = place.at;
    scroll_to_entry(state, state.at);
  }

  function turn_to(state, page) {
    state.page = page;
    show(state);
    var top = state.pager.getBoundingClientRect().top;
    if (top < 0) window.scrollBy(0, top);
    state.at = top_entry(state);
    keep(state);
  }
  function turn(state, event) {
    var button = event.target.closest ? event.target.closest("button") : null;
    if (!button || button.disabled) return;
    if (button.value === "jump") {
      jump(state, button.parentNode.querySelector("input"));
    } else {
      turn_to(state, turned(button.value, state.page, state.shown.length, page_size));
    }
  }
  function jump(state, input) {
    if (!input) return;
    var page = jumped(input.value, page_view(0, state.shown.length, page_size).pages);
    input.value = "";
    if (page !== null) turn_to(state, page);
  }

  // A thread opened from its entry is read from then on, in every tab: the marks are read again
  // from the storage before this one is added.
  function opened(state, event) {
    if (event.type === "auxclick" && event.button !== 1) return;
    var link = event.target.closest ? event.target.closest("a[href]") : null;
    var row = link ? link.closest("tr.thread") : null;
    if (!row || row.parentNode !== state.list || row.catalogue_index === undefined) return;
    var item = state.items[row.catalogue_index];
    know(state, item);
    if (!item.key) return;
    state.marks = marks_of(recall_text(state.store, kept_key(state, "read")));
    state.marks[item.key] = Date.now();
    state.marked = true;
    remember(state.store, kept_key(state, "read"), marks_text(state.marks, mark_limit));
    item.fresh = false;
    mark(state, item);
    show_fresh(state);
    state.at = top_entry(state);
    keep(state);
  }

  // The hidden words' editor: each word with a button that takes it away, a box and a button
  // that add one.
  function show_words(state) {
    state.folded = [];
    for (var i = 0; i < state.words.length; i++) state.folded.push(fold(state.words[i]));
    if (!state.word_list) return;
    var pieces = document.createDocumentFragment();
    for (var k = 0; k < state.words.length; k++) {
      var item = document.createElement("li");
      var word = document.createElement("span");
      word.textContent = state.words[k];
      var remove = document.createElement("button");
      remove.type = "button";
      remove.value = String(k);
      remove.textContent = "削除";
      item.appendChild(word);
      item.appendChild(remove);
      pieces.appendChild(item);
    }
    state.word_list.textContent = "";
    state.word_list.appendChild(pieces);
    if (state.word_count) {
      state.word_count.textContent = state.words.length ? "（" + state.words.length + "）" : "";
    }
  }
  function change_words(state, words) {
    state.words = words;
    remember(state.store, kept_key(state, "ng"), words.join("\n"));
    show_words(state);
    narrow(state, 0);
    state.at = top_entry(state);
    keep(state);
  }

  // Enter pressed, not the one that ends a conversion of the input method.
  function entered(event) {
    return event.key === "Enter" && !event.isComposing && event.keyCode !== 229;
  }
  function listen(state) {
    var choices = state.choices;
    var kept = function () {
      state.at = top_entry(state);
      keep(state);
    };
    for (var c = 0; c < choices.length; c++) {
      choices[c].addEventListener("change", function () {
        state.view = chosen(this.value, views);
        state.root.setAttribute("data-view", state.view);
        kept();
      });
    }
    var on = function (element, type, then) {
      if (element) element.addEventListener(type, then);
    };
    on(state.sizer, "change", function () {
      state.size = chosen(state.sizer.value, sizes);
      state.root.setAttribute("data-size", state.size);
      kept();
    });
    on(state.sorter, "change", function () {
      state.sort = chosen(state.sorter.value, sorts);
      narrow(state, 0);
      kept();
    });
    on(state.boards, "change", function () {
      state.board = state.boards.value;
      narrow(state, 0);
      kept();
    });
    on(state.states, "change", function () {
      state.thread_state = state.states.value;
      narrow(state, 0);
      kept();
    });
    on(state.filter, "input", function () {
      narrow(state, 0);
      kept();
    });
    on(state.scoper, "change", function () {
      state.scope = chosen(state.scoper.value, scopes);
      narrow(state, 0);
      kept();
    });
    on(state.fresh_box, "change", function () {
      state.only_new = state.fresh_box.checked;
      narrow(state, 0);
      kept();
    });
    on(state.show_hidden_box, "change", function () {
      state.show_hidden = state.show_hidden_box.checked;
      narrow(state, 0);
      kept();
    });
    on(state.word_add, "click", function () {
      change_words(state, with_word(state.words, state.word_box.value));
      state.word_box.value = "";
    });
    on(state.word_box, "keydown", function (event) {
      if (!entered(event)) return;
      event.preventDefault();
      change_words(state, with_word(state.words, state.word_box.value));
      state.word_box.value = "";
    });
    on(state.word_list, "click", function (event) {
      var button = event.target.closest ? event.target.closest("button") : null;
      if (!button) return;
      var words = state.words.slice();
      words.splice(Number(button.value), 1);
      change_words(state, words);
    });
    var bars = [state.pager, state.bottom];
    for (var b = 0; b < bars.length; b++) {
      on(bars[b], "click", function (event) {
        turn(state, event);
      });
      on(bars[b], "keydown", function (event) {
        if (!entered(event) || event.target.tagName !== "INPUT") return;
        event.preventDefault();
        jump(state, event.target);
      });
    }
    var open = function (event) {
      opened(state, event);
    };
    on(state.list, "click", open);
    on(state.list, "auxclick", open);
    // The scroll is kept once it rests, and as the page is left.
    var waiting = null;
    window.addEventListener("scroll", function () {
      if (waiting !== null) clearTimeout(waiting);
      waiting = setTimeout(function () {
        waiting = null;
        state.at = top_entry(state);
        keep(state);
      }, 250);
    });
    window.addEventListener("pagehide", function () {
      state.at = top_entry(state);
      keep(state);
    });
    // A fragment typed or followed: its place.
    window.addEventListener("hashchange", function () {
      var place = place_of(location.hash);
      if (!place) return;
      go_to(state, place);
      keep(state);
    });
  }

  function start(state, place) {
    state.watch.disconnect();
    var by_id = function (id) {
      return document.getElementById(id);
    };
    state.sorter = by_id("catalogue-sort");
    state.scoper = by_id("catalogue-scope");
    state.text_note = by_id("catalogue-text-note");
    state.sizer = by_id("catalogue-size");
    state.boards = by_id("catalogue-board");
    state.states = by_id("catalogue-state");
    state.fresh_box = by_id("catalogue-new");
    state.fresh_count = by_id("catalogue-new-count");
    state.count = by_id("catalogue-count");
    state.word_list = by_id("catalogue-ng-words");
    state.word_box = by_id("catalogue-ng-word");
    state.word_add = by_id("catalogue-ng-add");
    state.word_count = by_id("catalogue-ng-count");
    state.hidden_note = by_id("catalogue-hidden");
    state.hidden_count = by_id("catalogue-hidden-count");
    state.show_hidden_box = by_id("catalogue-show-hidden");
    state.choices = state.controls.querySelectorAll("input[name=catalogue-view]");
    take_entries(state);
    state.sorted = { newest: state.items };
    state.shown = state.items;
    show_words(state);
    listen(state);
    state.rest.parentNode.removeChild(state.rest);
    state.controls.hidden = false;
    go_to(state, place);
    keep(state);
    later(function () {
      prepare(state);
    });
  }
  // Should the script fail, the page gets every entry, as the parser would have made them.
  function give_up(state) {
    take_back(state);
    if (state.rest.parentNode) {
      state.maker.innerHTML = state.rest.textContent;
      state.rest.parentNode.replaceChild(state.maker.content, state.rest);
    }
  }

  // Where the page opens: the place in the URL's fragment (Back, a reload, a link to it), else the
  // place this catalogue was left at, else the view and sort that every catalogue kept before.
  function opening_place(state) {
    var place = place_of(location.hash) ||
                place_of(recall_text(state.store, kept_key(state, "place")));
    if (place) return place;
    place = place_of("p=1");
    place.view = chosen(recall_text(state.store, view_key), views);
    place.sort = chosen(recall_text(state.store, sort_key), sorts);
    return place;
  }
  // The newest save of the last visit, once for the tab: its reloads and Back show the same
  // threads new. A first visit has none new, and is the last visit for the tab (keep_visit).
  function since_last_visit(state) {
    var since = recall_text(state.session, kept_key(state, "since"));
    if (since === null) {
      since = recall_text(state.store, kept_key(state, "visit"));
      if (since === null) {
        state.first_visit = true;
      } else {
        remember(state.session, kept_key(state, "since"), since);
      }
    }
    return since ? Number(since) : NaN;
  }

  function begin() {
    var state = {
      root: document.documentElement,
      store: web_store("localStorage"),
      session: web_store("sessionStorage"),
      path: location.pathname,
      view: views[0],
      sort: sorts[0],
      scope: scopes[0],
      query: { words: [], excluded: [] },
      text: { asked: false, nonce: "", count: 0, loaded: 0, failed: 0, taken: {}, waiting: null,
              narrowed: 0 },
      size: sizes[0],
      board: "",
      thread_state: "",
      only_new: false,
      show_hidden: false,
      page: 0,
      at: 0,
      words: [],
      folded: [],
      marks: {},
      marked: false,
      since: NaN,
      first_visit: false,
      controls: document.getElementById("catalogue-controls"),
      pager: document.getElementById("catalogue-pager"),
      filter: document.getElementById("catalogue-filter"),
      sorter: null,
      scoper: null,
      text_note: null,
      sizer: null,
      boards: null,
      boards_listed: false,
      states: null,
      fresh_box: null,
      fresh_count: null,
      count: null,
      choices: [],
      word_list: null,
      word_box: null,
      word_add: null,
      word_count: null,
      hidden_note: null,
      hidden_count: null,
      show_hidden_box: null,
      rest: null,
      maker: null,
      added: [],
      table: null,
      list: null,
      bottom: null,
      early: [],
      watch: null,
      items: [],
      sorted: null,
      known: false,
      counted: false,
      indexed: 0,
      shown: [],
      hidden: 0
    };
    var place = opening_place(state);
    state.root.setAttribute("data-view", place.view);
    state.root.setAttribute("data-size", place.size);
    // The entries follow this script, one line each. From here on the parser takes the rest of
    // the page for plain text (<plaintext>): far quicker to read than thousands of entries made
    // elements (bench/catalogue_browser.sh measures it), and the script makes elements of the
    // entries on view only, from their lines. Where the controls are not above the script, or
    // the browser lacks what it needs, it leaves the page as it is: the whole list.
    if (!state.controls || !state.pager || !window.HTMLTemplateElement ||
        !window.MutationObserver || !String.prototype.normalize || !state.root.classList ||
        !Element.prototype.closest) {
      return;
    }
    state.words = word_list(recall_text(state.store, kept_key(state, "ng")));
    state.marks = marks_of(recall_text(state.store, kept_key(state, "read")));
    state.marked = Object.keys(state.marks).length > 0;
    state.since = since_last_visit(state);
    show_words(state);
    // The browser keeps its own scroll of a page it reloads or goes back to; this page keeps its
    // own, by entry, as the entries are made after the load.
    if (window.history && "scrollRestoration" in history) history.scrollRestoration = "manual";
    document.write("<plaintext id=\"catalogue-rest\" hidden>");
    state.rest = document.getElementById("catalogue-rest");
    if (!state.rest) return;
    state.maker = document.createElement("template");
    watch_first_page(state, place);
    document.addEventListener("DOMContentLoaded", function () {
      try {
        start(state, place);
      } catch (e) {
        give_up(state);
        throw e;
      }
    });
  }
  begin();
})();
