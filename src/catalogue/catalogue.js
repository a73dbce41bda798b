(function () {
  "use strict";
  var root = document.documentElement;
  var store = null;
  try {
    store = window.localStorage;
    store.getItem("morivane-catalogue-view");
  } catch (e) {
    store = null;
  }
  function recall(key, allowed) {
    var value = null;
    try {
      value = store ? store.getItem(key) : null;
    } catch (e) {
      value = null;
    }
    return allowed.indexOf(value) >= 0 ? value : allowed[0];
  }
  function remember(key, value) {
    try {
      if (store) store.setItem(key, value);
    } catch (e) {}
  }
  var views = ["list", "grid"];
  var sorts = ["newest", "oldest", "replies", "saved"];
  var view = recall("morivane-catalogue-view", views);
  var sort = recall("morivane-catalogue-sort", sorts);
  root.setAttribute("data-view", view);

  // The entries follow this script, one line each. From here on the parser takes the rest of the
  // page for plain text, far quicker to read than thousands of entries made elements, and the
  // script makes elements of the entries on view only, from their lines. Where the controls are
  // not above the script, it leaves the page as it is: the whole list.
  var controls = document.getElementById("catalogue-controls");
  var pager = document.getElementById("catalogue-pager");
  var filter = document.getElementById("catalogue-filter");
  if (!controls || !pager || !window.HTMLTemplateElement || !window.MutationObserver ||
      !String.prototype.normalize) return;
  document.write("<plaintext id=\"catalogue-rest\" hidden>");
  var rest = document.getElementById("catalogue-rest");
  if (!rest) return;

  var page_size = 200;
  var maker = document.createElement("template");
  var patterns = {
    posted: /\sdata-posted="([^"]*)"/,
    replies: /\sdata-replies="([^"]*)"/,
    saved: /\sdata-saved="([^"]*)"/,
    board: /\sdata-board="([^"]*)"/,
    href: /\shref="([^"]*)"/
  };
  var markup = /<!--[\s\S]*?-->|<[A-Za-z\/!?][^>]*>/g;

  function fold(text) {
    return text.normalize("NFKC").toLowerCase();
  }
  function is_entry(line) {
    return /^<tr[\s>]/i.test(line);
  }
  function entry_from(line) {
    maker.innerHTML = line;
    return maker.content.firstElementChild || document.createElement("tr");
  }
  function value_in(text, name) {
    var found = patterns[name].exec(text);
    return found ? found[1] : "";
  }
  function number_in(text, name) {
    var value = value_in(text, name);
    return value ? Number(value) : NaN;
  }
  // The texts with their character references decoded, by the parser, all at once; most have none.
  function decoded(texts) {
    var parts = [];
    var at = [];
    for (var i = 0; i < texts.length; i++) {
      if (texts[i].indexOf("&") < 0) continue;
      at.push(i);
      parts.push("<p>" + texts[i].replace(/</g, "&lt;") + "</p>");
    }
    if (at.length === 0) return texts;
    maker.innerHTML = parts.join("");
    var nodes = maker.content.childNodes;
    for (var k = 0; k < at.length && k < nodes.length; k++) texts[at[k]] = nodes[k].textContent;
    maker.innerHTML = "";
    return texts;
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

  // What the script puts before the rest: the parts of the page around the entries, and the table
  // they go into, with a second pager under it.
  var added = [];
  var table = null;
  var list = null;
  var bottom = null;
  function insert(html, with_table) {
    var shell = document.createElement("template");
    shell.innerHTML = html;
    var parts = shell.content;
    if (with_table) {
      table = parts.querySelector("table") || parts.appendChild(document.createElement("table"));
      list = table.tBodies[0] || table.appendChild(document.createElement("tbody"));
      bottom = pager.cloneNode(true);
      bottom.removeAttribute("id");
      table.parentNode.insertBefore(bottom, table.nextSibling);
    }
    for (var node = parts.firstChild; node; node = node.nextSibling) added.push(node);
    rest.parentNode.insertBefore(parts, rest);
  }
  function take_back() {
    for (var i = 0; i < added.length; i++) {
      if (added[i].parentNode) added[i].parentNode.removeChild(added[i]);
    }
    added = [];
    table = list = bottom = null;
  }

  // The first page, newest first, is on view as soon as its lines are in, before the rest.
  var early = [];
  var watch = new MutationObserver(function () {
    var text = rest.textContent;
    var before = [];
    var lines = [];
    for (var at = 0; lines.length < page_size; ) {
      var end = text.indexOf("\n", at);
      if (end < 0) return;
      var line = text.substring(at, end);
      at = end + 1;
      if (is_entry(line)) {
        lines.push(line);
      } else if (lines.length > 0) {
        break;
      } else {
        before.push(line);
      }
    }
    watch.disconnect();
    if (lines.length < page_size) return;
    try {
      insert(before.join("\n"), true);
      for (var i = 0; i < lines.length; i++) early.push(list.appendChild(entry_from(lines[i])));
    } catch (e) {
      take_back();
      early = [];
    }
  });
  if (sort === "newest" && !(filter && filter.value)) {
    watch.observe(rest, { childList: true, characterData: true, subtree: true });
  }

  function start() {
    watch.disconnect();
    var sorter = document.getElementById("catalogue-sort");
    var count = document.getElementById("catalogue-count");
    var choices = controls.querySelectorAll("input[name=catalogue-view]");

    // The entries, and around them what the head has after this script and the tail.
    var lines = rest.textContent.split("\n");
    var items = [];
    var before = [];
    var after = [];
    for (var i = 0; i < lines.length; i++) {
      if (is_entry(lines[i])) {
        items.push({ line: lines[i], index: items.length, entry: null, text: null,
                     posted: NaN, replies: NaN, saved: NaN });
      } else {
        (items.length > 0 ? after : before).push(lines[i]);
      }
    }
    lines = null;
    if (!table) insert(before.join("\n"), true);
    insert(after.join("\n"), false);
    for (var e = 0; e < early.length && e < items.length; e++) items[e].entry = early[e];

    function entry_of(item) {
      if (!item.entry) item.entry = entry_from(item.line);
      return item.entry;
    }
    var keyed = false;
    function key_all() {
      if (keyed) return;
      for (var i = 0; i < items.length; i++) {
        var tag = items[i].line.substring(0, items[i].line.indexOf(">"));
        items[i].posted = number_in(tag, "posted");
        items[i].replies = number_in(tag, "replies");
        items[i].saved = number_in(tag, "saved");
      }
      keyed = true;
    }
    // What the filter looks in: the text of an entry's second cell, its board and its page's name.
    var indexed = 0;
    function index_to(to) {
      if (to <= indexed) return;
      var cells = [];
      var boards = [];
      var names = [];
      for (var i = indexed; i < to; i++) {
        var line = items[i].line;
        var start = line.indexOf("</td>");
        var end = line.lastIndexOf("<td class=\"facts\">");
        if (end < 0) end = line.lastIndexOf("</tr>");
        cells.push(start >= 0 && end > start ? line.substring(start, end).replace(markup, "") : "");
        boards.push(value_in(line.substring(0, line.indexOf(">")), "board"));
        names.push(value_in(line, "href"));
      }
      decoded(cells);
      decoded(boards);
      decoded(names);
      for (var k = 0; k < cells.length; k++) {
        var name = names[k].indexOf("./htm/") === 0 ? names[k].substring(6) : names[k];
        try {
          name = decodeURIComponent(name);
        } catch (e) {}
        items[indexed + k].text = fold(cells[k] + "\n" + boards[k] + "\n" + name);
      }
      indexed = to;
    }
    var sorted = { newest: items };
    function order_of(name) {
      if (!sorted[name]) {
        key_all();
        sorted[name] = items.slice().sort(orders[name]);
      }
      return sorted[name];
    }
    // What the filter and the sorts need is made ahead, a piece at a time while the page is idle.
    var later = window.requestIdleCallback || function (then) { return setTimeout(then, 200); };
    function prepare() {
      if (indexed < items.length) {
        index_to(Math.min(items.length, indexed + 2000));
      } else {
        var name = null;
        for (var n = 1; n < sorts.length && name === null; n++) if (!sorted[sorts[n]]) name = sorts[n];
        if (name === null) return;
        order_of(name);
      }
      later(prepare);
    }

    var shown = items;
    var page = 0;
    function show() {
      var pages = Math.max(1, Math.ceil(shown.length / page_size));
      page = Math.max(0, Math.min(page, pages - 1));
      var end = Math.min(shown.length, (page + 1) * page_size);
      var pieces = document.createDocumentFragment();
      for (var i = page * page_size; i < end; i++) pieces.appendChild(entry_of(shown[i]));
      list.textContent = "";
      list.appendChild(pieces);
      var bars = [pager, bottom];
      for (var b = 0; b < bars.length; b++) {
        bars[b].hidden = pages < 2;
        bars[b].querySelector(".page").textContent = String(page + 1) + " / " + String(pages);
        var buttons = bars[b].querySelectorAll("button");
        for (var k = 0; k < buttons.length; k++) {
          var back = buttons[k].value === "first" || buttons[k].value === "previous";
          buttons[k].disabled = back ? page === 0 : page === pages - 1;
        }
      }
      if (count) count.textContent = String(shown.length) + " / " + String(items.length);
    }
    function narrow() {
      var needle = fold(filter ? filter.value : "");
      var order = order_of(sort);
      if (needle) {
        index_to(items.length);
        shown = [];
        for (var i = 0; i < order.length; i++) {
          if (order[i].text.indexOf(needle) >= 0) shown.push(order[i]);
        }
      } else {
        shown = order;
      }
      page = 0;
      show();
    }
    function turn(event) {
      var button = event.target.closest ? event.target.closest("button") : null;
      if (!button || button.disabled) return;
      if (button.value === "first") page = 0;
      if (button.value === "previous") page--;
      if (button.value === "next") page++;
      if (button.value === "last") page = Math.ceil(shown.length / page_size) - 1;
      show();
      var top = pager.getBoundingClientRect().top;
      if (top < 0) window.scrollBy(0, top);
    }

    for (var c = 0; c < choices.length; c++) {
      choices[c].checked = choices[c].value === view;
      choices[c].addEventListener("change", function () {
        view = this.value;
        root.setAttribute("data-view", view);
        remember("morivane-catalogue-view", view);
      });
    }
    if (sorter) {
      sorter.value = sort;
      sorter.addEventListener("change", function () {
        sort = sorts.indexOf(sorter.value) >= 0 ? sorter.value : "newest";
        remember("morivane-catalogue-sort", sort);
        narrow();
      });
    }
    if (filter) filter.addEventListener("input", narrow);
    pager.addEventListener("click", turn);
    bottom.addEventListener("click", turn);
    narrow();
    rest.parentNode.removeChild(rest);
    controls.hidden = false;
    later(prepare);
  }
  // Should the script fail, the page gets every entry, as the parser would have made them.
  document.addEventListener("DOMContentLoaded", function () {
    try {
      start();
    } catch (e) {
      take_back();
      if (rest.parentNode) {
        maker.innerHTML = rest.textContent;
        rest.parentNode.replaceChild(maker.content, rest);
      }
      throw e;
    }
  });
})();
