#!/bin/sh
# The catalogue page's own script, checked in headless Chromium on a catalogue that the programs
# make from saved pages: the filter box narrows the entries by first line, board or page name,
# with full-width and half-width letters alike; each sort gives its order; the view and the sort
# are still chosen after a reload; the thumbnails load, lazily, in boxes of their view's size; every
# link opens its page; first lines crafted to run script run none; and the same page with scripts
# off, or made with a head.htm without the script, is the whole list, newest first. On a page of
# 2,500 entries: 200 entries a page and only those in the document, both pagers, the filter and the
# sorts over every page, and the folder's own tail under the table.
#   catalogue_views.sh MORIVANE MORIVANE_CATALOGUE
# Exits 77 (skipped) without Chromium, ImageMagick, node or puppeteer-core.
set -eu
morivane=$1 catalogue=$2
here=$(cd "$(dirname "$0")" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || [ -z "$magick" ] || ! command -v node >/dev/null ||
  [ ! -d "$here/../mhtml/node_modules/puppeteer-core" ]; then
  echo "no chromium, ImageMagick, node or puppeteer-core: skipping the browser check"
  exit 77
fi
kit=$(mktemp -d "${TMPDIR:-/tmp}/morivane-views-XXXXXX")
trap 'rm -rf "$kit"' EXIT
mkdir -p "$kit/htm"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# save NAME IMAGE HOST REPLIES SAVED FIRST_LINE: a page saved complete, its thumbnail in its
# _files folder, the opening file on HOST (the entry's board is the board server, HOST's first
# label, and b: may/b), REPLIES posts after the first, modified at SAVED. Without IMAGE, a thread
# without a picture or a board.
save() {
  name=$1 image=$2 host=$3 replies=$4 saved=$5 line=$6
  page="$kit/htm/$name"
  : >"$page"
  if [ -n "$image" ]; then
    mkdir -p "$kit/htm/${name%.*}_files"
    "$magick" -size 200x150 xc:'#88aacc' "$kit/htm/${name%.*}_files/${image}s.jpg"
    printf '<a href="https://%s/b/src/%s.jpg"><img src="./%s_files/%ss.jpg"></a>' \
      "$host" "$image" "${name%.*}" "$image" >"$page"
  fi
  printf '<blockquote>%s<br>rest</blockquote>' "$line" >>"$page"
  while [ "$replies" -gt 0 ]; do
    printf '<blockquote>a reply</blockquote>' >>"$page"
    replies=$((replies - 1))
  done
  touch -d "$saved" "$page"
}
# Full-width letters; half-width katakana; a page found by its name alone (ねこ写真); a thread
# without a picture; and a first line that tries to run script four ways.
save full.htm 1718000000003 may.example.net 2 '2025-11-03 12:00 UTC' \
  "$(printf '\202\145\202\225\202\214\202\214 \202\227\202\211\202\204\202\224\202\210 \202\142\202\140\202\163')"
save half.htm 1718000000001 img.example.net 5 '2025-11-01 12:00 UTC' \
  "$(printf '\266\300\333\270\336 half-width kana')"
save "$(printf '\343\201\255\343\201\223\345\206\231\347\234\237').htm" 1718000000002 may.example.net 0 \
  '2025-11-05 12:00 UTC' 'no name in here'
save text_only.htm '' '' 1 '2025-11-04 12:00 UTC' 'Cat without picture'
save crafted.htm 1716000000000 may.example.net 3 '2025-11-02 12:00 UTC' \
  '<script>document.title="SCRIPT-RAN inline"</script><img src=x onerror="document.title=&quot;SCRIPT-RAN onerror&quot;"><img src="javascript:document.title=&quot;SCRIPT-RAN javascript&quot;"><svg onload="document.title=&quot;SCRIPT-RAN svg&quot;"></svg>'
pages=5

run() { # run FOLDER PROGRAM INPUT
  (cd "$1" && printf "$3" | "$2" >"$kit/out" 2>&1) || {
    fail "$(basename "$2") failed in $1:"
    cat "$kit/out"
    exit 1
  }
}
run "$kit/htm" "$morivane" 'y\n\n'
run "$kit" "$catalogue" '\n'
# The page as a head.htm without the script makes it: the same head and entries, no <script>.
sed '/^<script>\r$/,/^<\/script>\r$/d' "$kit/catalogue.htm" >"$kit/old-head.htm"
grep -q '<script>\r$' "$kit/old-head.htm" && fail "the script was not cut out of the old head"

# What both check pages below use, beside them: the lines they report, an entry's page name, and
# the filter and the sort worked as a user works them, in the frame `frame`.
write_controls() {
  cat >"$1/controls.js" <<'JS'
var lines = [];
function say(kind, what, value) { lines.push(kind + "\t" + what + "\t" + value); }
function name_of(row) {
  var href = row.querySelector("a[href]").href;
  return decodeURIComponent(href.substring(href.lastIndexOf("/") + 1));
}
function type(text) {
  var filter = frame.contentDocument.querySelector("input[type=search]");
  filter.value = text;
  filter.dispatchEvent(new frame.contentWindow.Event("input", {bubbles: true}));
}
function sort_by(value) {
  var sort = frame.contentDocument.querySelector("select");
  sort.value = value;
  sort.dispatchEvent(new frame.contentWindow.Event("change", {bubbles: true}));
}
JS
}

# The checks run in a page of their own, which looks into the catalogue in frames: one with
# scripts on, one sandboxed with scripts off, one of the page without the script.
write_controls "$kit"
cat >"$kit/check.htm" <<'HTML'
<!DOCTYPE html><html><body><pre id="out">PENDING</pre>
<iframe id="page" src="catalogue.htm" width="900" height="700"></iframe>
<iframe id="off" src="catalogue.htm" sandbox="allow-same-origin" width="900" height="700"></iframe>
<iframe id="old" src="old-head.htm" width="900" height="700"></iframe>
<script src="controls.js"></script>
<script>
var frame = document.getElementById("page"), loads = 0;
function done() { document.getElementById("out").textContent = "\nBEGIN\n" + lines.join("\n") + "\nEND\n"; }
// The entries on view, in the page's order, by their pages' names.
function shown(doc) {
  var rows = doc.querySelectorAll("tr.thread"), out = [];
  for (var i = 0; i < rows.length; i++) {
    if (rows[i].hidden || rows[i].getClientRects().length == 0) continue;
    out.push(name_of(rows[i]));
  }
  return out.join(" ");
}
function controls_on_view(doc) {
  var filter = doc.querySelector("input[type=search]"), sort = doc.querySelector("select");
  return (filter && filter.getClientRects().length > 0 ? "filter" : "-") + " " +
         (sort && sort.getClientRects().length > 0 ? "sort" : "-");
}
// Every thumbnail loaded (they load lazily: scrolled to, and waited for), and its box.
function thumbnails(view, then, tries) {
  var doc = frame.contentDocument, images = doc.querySelectorAll("tr.thread > td:first-child img");
  var waiting = 0;
  for (var i = 0; i < images.length; i++) {
    if (!images[i].complete) { images[i].scrollIntoView(); waiting++; }
  }
  if (waiting > 0 && tries > 0) { setTimeout(function () { thumbnails(view, then, tries - 1); }, 100); return; }
  for (var i = 0; i < images.length; i++) {
    var box = images[i].getBoundingClientRect();
    say("IMG", view, images[i].getAttribute("src") + " " + images[i].getAttribute("loading") + " " +
        images[i].naturalWidth + " " + Math.round(box.width) + "x" + Math.round(box.height));
  }
  then();
}
function first_load() {
  var doc = frame.contentDocument;
  say("OFF", "order", shown(document.getElementById("off").contentDocument));
  say("OFF", "controls", controls_on_view(document.getElementById("off").contentDocument));
  say("OLD", "order", shown(document.getElementById("old").contentDocument));
  say("OLD", "controls", controls_on_view(document.getElementById("old").contentDocument));
  say("ON", "controls", controls_on_view(doc));
  say("ON", "view", doc.documentElement.getAttribute("data-view"));
  say("ON", "order", shown(doc));
  var filters = ["cat", "\uff23\uff21\uff34", "\u30ab\u30bf\u30ed\u30b0", "\u306d\u3053", "img/b",
                 "may/", "zzz", ""];
  for (var i = 0; i < filters.length; i++) { type(filters[i]); say("FILTER", filters[i], shown(doc)); }
  var sorts = ["oldest", "replies", "saved", "newest"];
  for (var i = 0; i < sorts.length; i++) { sort_by(sorts[i]); say("SORT", sorts[i], shown(doc)); }
  type("cat"); sort_by("oldest"); say("BOTH", "cat oldest", shown(doc)); type(""); sort_by("newest");
  thumbnails("list", function () {
    doc.querySelector("input[type=radio][value=grid]").click();
    sort_by("replies");
    thumbnails("grid", function () { frame.contentWindow.location.reload(); }, 50);
  }, 50);
}
function after_reload() {
  var doc = frame.contentDocument;
  say("RELOAD", "view", doc.documentElement.getAttribute("data-view") + " " +
      (doc.querySelector("input[type=radio][value=grid]").checked ? "grid-checked" : "-"));
  say("RELOAD", "sort", doc.querySelector("select").value + " " + shown(doc));
  var links = doc.getElementsByTagName("a");
  for (var i = 0; i < links.length; i++) {
    var request = new XMLHttpRequest(), size = -1;
    try { request.open("GET", links[i].href, false); request.send(); size = request.responseText.length; }
    catch (e) {}
    say("LINK", links[i].href, size);
  }
  say("TITLE", "titles", doc.title + " " + document.getElementById("off").contentDocument.title + " " +
      document.getElementById("old").contentDocument.title);
  done();
}
window.addEventListener("load", function () {
  first_load();
  frame.addEventListener("load", function () { if (++loads == 1) after_reload(); });
});
</script></body></html>
HTML

# look CHECK_PAGE SEEN: what the check page wrote between BEGIN and END, into SEEN; the browser's
# profile (and so what the page keeps in localStorage) is the check page's folder's own.
look() {
  CHROMIUM=$browser timeout 120 node "$here/dump_dom.js" "file://$1" "$(dirname "$1")/profile" \
    >"$kit/dom.html" 2>"$kit/browser.log" || {
    cat "$kit/browser.log"
    exit 1
  }
  sed -n '/^BEGIN$/,/^END$/p' "$kit/dom.html" | sed '1d;$d' |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' >"$2" # as the DOM is written out
  [ -s "$2" ] || { fail "the check page saw nothing:"; cat "$kit/dom.html"; exit 1; }
}
look "$kit/check.htm" "$kit/seen"

newest="full.htm ねこ写真.htm half.htm crafted.htm text_only.htm"
seen="$kit/seen"
expect() { # expect KIND WHAT VALUE
  line=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
  grep -qxF "$line" "$seen" || fail "$1 $2: wanted '$3', saw '$(grep -F "$(printf '%s\t%s\t' "$1" "$2")" "$seen" | cut -f3)'"
}
expect OFF order "$newest"
expect OFF controls "- -"
expect OLD order "$newest"
expect OLD controls "- -"
expect ON controls "filter sort"
expect ON view list
expect ON order "$newest"
expect FILTER cat "full.htm text_only.htm"
expect FILTER "ＣＡＴ" "full.htm text_only.htm"
expect FILTER "カタログ" "half.htm"
expect FILTER "ねこ" "ねこ写真.htm"
expect FILTER img/b "half.htm"
expect FILTER may/ "full.htm ねこ写真.htm crafted.htm"
expect FILTER zzz ""
expect FILTER "" "$newest"
expect SORT oldest "crafted.htm half.htm ねこ写真.htm full.htm text_only.htm"
expect SORT replies "half.htm crafted.htm full.htm text_only.htm ねこ写真.htm"
expect SORT saved "ねこ写真.htm text_only.htm full.htm crafted.htm half.htm"
expect SORT newest "$newest"
expect BOTH "cat oldest" "full.htm text_only.htm"
expect RELOAD view "grid grid-checked"
expect RELOAD sort "replies half.htm crafted.htm full.htm text_only.htm ねこ写真.htm"

tab=$(printf '\t')
images=0 links=0
while IFS="$tab" read -r kind what value; do
  case $kind in
    IMG)
      images=$((images + 1))
      set -- $value
      [ "$2" = lazy ] || fail "the thumbnail $1 is not loaded lazily"
      [ "$3" -gt 0 ] || fail "the thumbnail $1 did not load"
      case $what/$4 in
        list/64x64 | grid/250x250) ;;
        *) fail "the thumbnail $1 has a box of $4 in the $what view" ;;
      esac
      ;;
    LINK)
      links=$((links + 1))
      case $what in
        "file://$kit/htm/"*) ;;
        *) fail "the link $what leads out of htm/" ;;
      esac
      [ "$value" -gt 0 ] || fail "the link $what opens no page"
      ;;
    TITLE)
      case $value in
        *SCRIPT-RAN*) fail "a script from a first line ran: $value" ;;
      esac
      ;;
  esac
done <"$kit/seen"
[ "$images" -eq $((pages * 2)) ] || fail "$images thumbnails seen in both views, for $pages pages"
[ "$links" -eq $((pages * 2)) ] || fail "$links links for $pages pages"
# The crafted line is in the catalogue as text: its tags written with &lt;, none left to act.
grep -q '&lt;script>document.title' "$kit/catalogue.htm" ||
  fail "the crafted first line is not in the catalogue as text"

# Pages of entries: 2,500 threads (1.4 MB of entries, more than the browser hands the parser at
# once, so the first page is made before the rest is in), p0000.htm the newest, first lines
# "thread N" but for a few that hold markup or a character reference; the folder's own tail.htm,
# with a line under the table. The script shows 200 entries a page, and only those are elements;
# the filter and the sorts take in every entry; with scripts off the page is the whole list.
paged="$kit/paged"
mkdir -p "$paged/htm"
i=0
while [ "$i" -lt 2500 ]; do
  case $i in
    300) line='Tom &amp; Jerry' ;;
    301) line='<b>bold</b> words' ;;
    302) line='1 &lt; 2 and 3 &gt; 2' ;;
    303) line='<font color="#789922">quoted</font>' ;;
    *) line="thread $i" ;;
  esac
  printf '<a href="https://may.example.net/b/src/%s.jpg">i</a><blockquote>%s<br>rest</blockquote>' \
    $((1718000000000 - i * 1000)) "$line" >"$paged/htm/p$(printf '%04d' "$i").htm"
  i=$((i + 1))
done
printf '</table>\r\n<p id="below">under the table</p>\r\n</body>\r\n</html>\r\n' >"$paged/tail.htm"
run "$paged" "$catalogue" '\n'
write_controls "$paged"
cat >"$paged/check.htm" <<'HTML'
<!DOCTYPE html><html><body><pre id="out">PENDING</pre>
<iframe id="page" src="catalogue.htm" width="900" height="700"></iframe>
<iframe id="off" src="catalogue.htm" sandbox="allow-same-origin" width="900" height="700"></iframe>
<script src="controls.js"></script>
<script>
var frame = document.getElementById("page");
// The entries in the page: how many, the first and the last; the page of the pager; the count.
function state() {
  var doc = frame.contentDocument, rows = doc.querySelectorAll("tr.thread");
  var pager = doc.getElementById("catalogue-pager");
  var ends = rows.length ? name_of(rows[0]) + " " + name_of(rows[rows.length - 1]) : "-";
  return rows.length + " " + ends + " " + (pager.hidden ? "no pager" : pager.querySelector(".page").textContent) +
         " " + doc.getElementById("catalogue-count").textContent;
}
function press(which, bar) {
  var doc = frame.contentDocument, button = doc.querySelectorAll(".pager")[bar || 0].querySelector("button[value=" + which + "]");
  say("DISABLED", which + " " + state(), button.disabled);
  button.click();
}
window.addEventListener("load", function () {
  var doc = frame.contentDocument, off = document.getElementById("off").contentDocument;
  var bars = doc.querySelectorAll(".pager"), table = doc.querySelector("table");
  var below = doc.getElementById("below");
  say("OFF", "entries", off.querySelectorAll("tr.thread").length + " " +
      (off.getElementById("below").compareDocumentPosition(off.querySelector("table")) & 2 ? "below" : "-"));
  say("PLACE", "pagers, table, tail", bars.length + " " +
      (bars.length == 2 && bars[0].compareDocumentPosition(table) & 4 && table.compareDocumentPosition(bars[1]) & 4 &&
       below && bars[1].compareDocumentPosition(below) & 4 ? "in order" : "out of order"));
  say("PAGE", "first", state());
  press("previous"); press("first"); press("next"); say("PAGE", "next", state());
  press("next", 1); say("PAGE", "next below", state());
  press("last"); say("PAGE", "last", state());
  press("next"); press("last"); press("previous"); say("PAGE", "previous", state());
  press("first"); say("PAGE", "first again", state());
  // A phrase in quotes: the words of one, side by side.
  var filters = ['"thread 44"', '"thread 1"', '"tom & jerry"', '"bold words"', '"1 < 2 and 3 > 2"', "789922", "p0007.htm", ""];
  press("next");
  for (var i = 0; i < filters.length; i++) { type(filters[i]); say("FILTER", filters[i], state()); }
  sort_by("oldest"); say("SORT", "oldest", state());
  press("last"); say("SORT", "oldest, last page", state());
  type('"thread 1"'); say("BOTH", "thread 1, oldest", state());
  type(""); sort_by("newest"); say("SORT", "newest", state());
  document.getElementById("out").textContent = "\nBEGIN\n" + lines.join("\n") + "\nEND\n";
});
</script></body></html>
HTML
look "$paged/check.htm" "$kit/paged-seen"
seen="$kit/paged-seen"
expect OFF entries "2500 below"
expect PLACE "pagers, table, tail" "2 in order"
expect PAGE first "200 p0000.htm p0199.htm 1 / 13 2500件中 2500件"
expect PAGE next "200 p0200.htm p0399.htm 2 / 13 2500件中 2500件"
expect PAGE "next below" "200 p0400.htm p0599.htm 3 / 13 2500件中 2500件"
expect PAGE last "100 p2400.htm p2499.htm 13 / 13 2500件中 2500件"
expect PAGE previous "200 p2200.htm p2399.htm 12 / 13 2500件中 2500件"
expect PAGE "first again" "200 p0000.htm p0199.htm 1 / 13 2500件中 2500件"
expect FILTER '"thread 44"' "11 p0044.htm p0449.htm no pager 2500件中 11件"
expect FILTER '"thread 1"' "200 p0001.htm p1088.htm 1 / 6 2500件中 1111件"
expect FILTER '"tom & jerry"' "1 p0300.htm p0300.htm no pager 2500件中 1件"
expect FILTER '"bold words"' "1 p0301.htm p0301.htm no pager 2500件中 1件"
expect FILTER '"1 < 2 and 3 > 2"' "1 p0302.htm p0302.htm no pager 2500件中 1件"
expect FILTER 789922 "0 - no pager 2500件中 0件"
expect FILTER p0007.htm "1 p0007.htm p0007.htm no pager 2500件中 1件"
expect FILTER "" "200 p0000.htm p0199.htm 1 / 13 2500件中 2500件"
expect SORT oldest "200 p2499.htm p2300.htm 1 / 13 2500件中 2500件"
expect SORT "oldest, last page" "100 p0099.htm p0000.htm 13 / 13 2500件中 2500件"
expect BOTH "thread 1, oldest" "200 p1999.htm p1800.htm 1 / 6 2500件中 1111件"
expect SORT newest "200 p0000.htm p0199.htm 1 / 13 2500件中 2500件"
for button in "previous 200 p0000.htm p0199.htm 1 / 13 2500件中 2500件	true" \
  "first 200 p0000.htm p0199.htm 1 / 13 2500件中 2500件	true" \
  "next 200 p0000.htm p0199.htm 1 / 13 2500件中 2500件	false" \
  "next 100 p2400.htm p2499.htm 13 / 13 2500件中 2500件	true" \
  "last 100 p2400.htm p2499.htm 13 / 13 2500件中 2500件	true" \
  "previous 100 p2400.htm p2499.htm 13 / 13 2500件中 2500件	false"; do
  expect DISABLED "${button%%	*}" "${button#*	}"
done

[ "$status" -eq 0 ] && echo "catalogue.htm: filter, sorts, views, reload, thumbnails, links, crafted lines and pages as they should be"
exit "$status"
