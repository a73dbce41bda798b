// The catalogue page's own script: a second view (a grid of thumbnails), the sorts, the filter,
// and the entries shown 200 to a page, only those on view made elements. The build puts it into
// the head's script element (cmake/catalogue_head.cmake, from head.htm.in), where the page's
// policy admits it by the SHA-256 of these bytes, which therefore never hold that element's tags. It is ES5, so that every browser with
// the few features it tests for runs it; a browser without them keeps the page as written, the
// whole list. Under Node.js, where there is no document, it only hands its functions on text to
// the unit tests (tests/js/catalogue_test.js).
(function () {
  "use strict";
  var page_size = 200;
  var views = ["list", "grid"];
  var sorts = ["newest", "oldest", "replies", "saved"];
  var view_key = "morivane-catalogue-view";
  var sort_key = "morivane-catalogue-sort";
  var patterns = {
    posted: /\sdata-posted="([^"]*)"/,
    replies: /\sdata-replies="([^"]*)"/,
    saved: /\sdata-saved="([^"]*)"/,
    board: /\sdata-board="([^"]*)"/,
    href: /\shref="([^"]*)"/
  };
  var markup = /<!--[\s\S]*?-->|<[A-Za-z\/!?][^>]*>/g;

  // What works on the entries' text alone.

  // `value` where it is one of `allowed`, else the first of them.
  function chosen(value, allowed) {
    return allowed.indexOf(value) >= 0 ? value : allowed[0];
  }
  // Letter case and full-width or half-width forms aside.
  function fold(text) {
    return text.normalize("NFKC").toLowerCase();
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
  function by(key, rising) {
    return function (a, b) {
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
  // what the head has after the script (before) and the tail (after).
  function split_page(text) {
    var lines = text.split("\n");
    var parts = { before: [], items: [], after: [] };
    for (var i = 0; i < lines.length; i++) {
      if (is_entry(lines[i])) {
        parts.items.push({ line: lines[i], index: parts.items.length, entry: null, text: null,
                           posted: NaN, replies: NaN, saved: NaN });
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
  // markup, its board and its link.
  function search_parts(line) {
    var start = line.indexOf("</td>");
    var end = line.lastIndexOf("<td class=\"facts\">");
    if (end < 0) end = line.lastIndexOf("</tr>");
    return {
      cell: start >= 0 && end > start ? line.substring(start, end).replace(markup, "") : "",
      board: value_in(opening_tag(line), "board"),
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
  // The folded texts the filter looks in, one for each of the entries' `lines`.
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
      texts.push(fold(cells[k] + "\n" + boards[k] + "\n" + page_name(names[k])));
    }
    return texts;
  }
  // The items of `order` whose text holds `needle`, in that order.
  function matching(order, needle) {
    var kept = [];
    for (var i = 0; i < order.length; i++) {
      if (order[i].text.indexOf(needle) >= 0) kept.push(order[i]);
    }
    return kept;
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
  // Whether the button `value` has nowhere to go from the page of `view` (a page_view).
  function held_back(value, view) {
    var back = value === "first" || value === "previous";
    return back ? view.page === 0 : view.page === view.pages - 1;
  }
  // "3 / 13": the page of the pager, or the entries shown of all of them.
  function out_of(part, whole) {
    return String(part) + " / " + String(whole);
  }

  // Under Node.js: these functions, for the unit tests, and nothing done.
  if (typeof document === "undefined") {
    if (typeof module === "object" && module) {
      module.exports = {
        page_size: page_size, sorts: sorts, chosen: chosen, fold: fold, is_entry: is_entry,
        sort_keys: sort_keys, by: by, orders: orders, next_unsorted: next_unsorted,
        split_page: split_page, first_page: first_page, search_parts: search_parts,
        decoded: decoded, page_name: page_name, search_texts: search_texts, matching: matching,
        page_view: page_view, turned: turned, held_back: held_back, out_of: out_of
      };
    }
    return;
  }

  // The page. Everything the script keeps is in one object, `state`, made by begin():
  //   the elements: root, controls, pager, filter, rest (the text after the script), maker (the
  //     template that makes elements of lines); those start() finds above the entries: sorter,
  //     count and the view's choices; and what the script adds before the rest (added), among
  //     them the table, its body (list) and the pager under it (bottom);
  //   the choices: view, sort, and the localStorage they are kept in (store);
  //   the entries: items (the page's order), sorted (each sort's order, made when first wanted),
  //     keyed (the items have their sort keys), indexed (how many have their filter text), shown
  //     (those the filter keeps, in the sort's order), page (the page of them on view); early (the
  //     elements of the first page, made before the rest is in) and watch, which makes them.

  function local_store() {
    try {
      var store = window.localStorage;
      store.getItem(view_key);
      return store;
    } catch (e) {
      return null;
    }
  }
  function recall(store, key, allowed) {
    var value = null;
    try {
      value = store ? store.getItem(key) : null;
    } catch (e) {
      value = null;
    }
    return chosen(value, allowed);
  }
  function remember(store, key, value) {
    try {
      if (store) store.setItem(key, value);
    } catch (e) {}
  }

  function entry_from(state, line) {
    state.maker.innerHTML = line;
    return state.maker.content.firstElementChild || document.createElement("tr");
  }
  function entry_of(state, item) {
    if (!item.entry) item.entry = entry_from(state, item.line);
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

  // The first page, newest first, is on view as soon as its lines are in, before the rest.
  function watch_first_page(state) {
    state.watch = new MutationObserver(function () {
      var found = first_page(state.rest.textContent, page_size);
      if (!found) return;
      state.watch.disconnect();
      if (found.lines.length < page_size) return;
      try {
        insert(state, found.before.join("\n"), true);
        for (var i = 0; i < found.lines.length; i++) {
          state.early.push(state.list.appendChild(entry_from(state, found.lines[i])));
        }
      } catch (e) {
        take_back(state);
        state.early = [];
      }
    });
    if (state.sort === "newest" && !(state.filter && state.filter.value)) {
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
    }
  }
  function key_all(state) {
    if (state.keyed) return;
    for (var i = 0; i < state.items.length; i++) {
      var keys = sort_keys(state.items[i].line);
      state.items[i].posted = keys.posted;
      state.items[i].replies = keys.replies;
      state.items[i].saved = keys.saved;
    }
    state.keyed = true;
  }
  // Gives the items up to `to` their filter text.
  function index_to(state, to) {
    if (to <= state.indexed) return;
    var lines = [];
    for (var i = state.indexed; i < to; i++) lines.push(state.items[i].line);
    var texts = search_texts(lines, function (html) {
      return paragraph_texts(state, html);
    });
    for (var k = 0; k < texts.length; k++) state.items[state.indexed + k].text = texts[k];
    state.indexed = to;
  }
  function order_of(state, name) {
    if (!state.sorted[name]) {
      key_all(state);
      state.sorted[name] = state.items.slice().sort(orders[name]);
    }
    return state.sorted[name];
  }
  function later(then) {
    if (window.requestIdleCallback) return window.requestIdleCallback(then);
    return setTimeout(then, 200);
  }
  // What the filter and the sorts need is made ahead, a piece at a time while the page is idle.
  function prepare(state) {
    if (state.indexed < state.items.length) {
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

  function show_pager(bar, view) {
    bar.hidden = view.pages < 2;
    bar.querySelector(".page").textContent = out_of(view.page + 1, view.pages);
    var buttons = bar.querySelectorAll("button");
    for (var k = 0; k < buttons.length; k++) buttons[k].disabled = held_back(buttons[k].value, view);
  }
  function show(state) {
    var view = page_view(state.page, state.shown.length, page_size);
    state.page = view.page;
    var pieces = document.createDocumentFragment();
    for (var i = view.start; i < view.end; i++) pieces.appendChild(entry_of(state, state.shown[i]));
    state.list.textContent = "";
    state.list.appendChild(pieces);
    show_pager(state.pager, view);
    show_pager(state.bottom, view);
    if (state.count) state.count.textContent = out_of(state.shown.length, state.items.length);
  }
  function narrow(state) {
    var needle = fold(state.filter ? state.filter.value : "");
    var order = order_of(state, state.sort);
    if (needle) {
      index_to(state, state.items.length);
      state.shown = matching(order, needle);
    } else {
      state.shown = order;
    }
    state.page = 0;
    show(state);
  }
  function turn(state, event) {
    var button = event.target.closest ? event.target.closest("button") : null;
    if (!button || button.disabled) return;
    state.page = turned(button.value, state.page, state.shown.length, page_size);
    show(state);
    var top = state.pager.getBoundingClientRect().top;
    if (top < 0) window.scrollBy(0, top);
  }

  function listen(state) {
    var choices = state.choices;
    for (var c = 0; c < choices.length; c++) {
      choices[c].checked = choices[c].value === state.view;
      choices[c].addEventListener("change", function () {
        state.view = this.value;
        state.root.setAttribute("data-view", state.view);
        remember(state.store, view_key, state.view);
      });
    }
    var sorter = state.sorter;
    if (sorter) {
      sorter.value = state.sort;
      sorter.addEventListener("change", function () {
        state.sort = chosen(sorter.value, sorts);
        remember(state.store, sort_key, state.sort);
        narrow(state);
      });
    }
    if (state.filter) {
      state.filter.addEventListener("input", function () {
        narrow(state);
      });
    }
    var turn_page = function (event) {
      turn(state, event);
    };
    state.pager.addEventListener("click", turn_page);
    state.bottom.addEventListener("click", turn_page);
  }

  function start(state) {
    state.watch.disconnect();
    state.sorter = document.getElementById("catalogue-sort");
    state.count = document.getElementById("catalogue-count");
    state.choices = state.controls.querySelectorAll("input[name=catalogue-view]");
    take_entries(state);
    state.sorted = { newest: state.items };
    state.shown = state.items;
    state.page = 0;
    listen(state);
    narrow(state);
    state.rest.parentNode.removeChild(state.rest);
    state.controls.hidden = false;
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

  function begin() {
    var store = local_store();
    var state = {
      root: document.documentElement,
      store: store,
      view: recall(store, view_key, views),
      sort: recall(store, sort_key, sorts),
      controls: document.getElementById("catalogue-controls"),
      pager: document.getElementById("catalogue-pager"),
      filter: document.getElementById("catalogue-filter"),
      sorter: null,
      count: null,
      choices: [],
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
      keyed: false,
      indexed: 0,
      shown: [],
      page: 0
    };
    state.root.setAttribute("data-view", state.view);
    // The entries follow this script, one line each. From here on the parser takes the rest of
    // the page for plain text (<plaintext>): far quicker to read than thousands of entries made
    // elements (bench/catalogue_browser.sh measures it), and the script makes elements of the
    // entries on view only, from their lines. Where the controls are not above the script, or
    // the browser lacks what it needs, it leaves the page as it is: the whole list.
    if (!state.controls || !state.pager || !window.HTMLTemplateElement || !window.MutationObserver ||
        !String.prototype.normalize) return;
    document.write("<plaintext id=\"catalogue-rest\" hidden>");
    state.rest = document.getElementById("catalogue-rest");
    if (!state.rest) return;
    state.maker = document.createElement("template");
    watch_first_page(state);
    document.addEventListener("DOMContentLoaded", function () {
      try {
        start(state);
      } catch (e) {
        give_up(state);
        throw e;
      }
    });
  }
  begin();
})();
