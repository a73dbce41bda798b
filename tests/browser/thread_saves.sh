#!/bin/sh
# One entry per thread in a real browser: a folder with a thread saved three ways (a browser's save,
# its second save " (1)" with more replies, a thread saver's board/thread/index.htm) and another in
# a server/board/thread.html folder, and a page that does not tell its thread, gives three entries,
# with scripts on and off alike; the thread saved three times shows its latest save and lists the
# three, each a link with its date and replies that opens its own page; its thumbnail, from the
# thread saver's thumbs/, loads.
#   thread_saves.sh MORIVANE_CATALOGUE [LAUNCHER]
# LAUNCHER runs the program (scripts/wine for the .exe). Exits 77 (skipped) without Chromium,
# ImageMagick, node or puppeteer-core.
set -eu
catalogue=$1 launcher=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
catalogue=$(absolute "$catalogue")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")
browser=$(command -v chromium || command -v chromium-browser || true)
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || [ -z "$magick" ] || ! command -v node >/dev/null ||
  [ ! -d "$here/../mhtml/node_modules/puppeteer-core" ]; then
  echo "no chromium, ImageMagick, node or puppeteer-core: skipping the browser check"
  exit 77
fi
kit=$(mktemp -d "${TMPDIR:-/tmp}/morivane-saves-XXXXXX")
trap 'rm -rf "$kit"' EXIT
kit=$(cd "$kit" && pwd -P)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# save PATH ADDRESS IMAGE REPLIES SAVED LINE: a page below htm/ saved from ADDRESS, its opening
# file IMAGE, REPLIES posts after the first, modified at SAVED.
save() {
  page="$kit/htm/$1"
  mkdir -p "$(dirname "$page")"
  printf '<!-- saved from url=(0050)%s -->\n<html><body><a href="https://img.example.net/b/src/%s.jpg">i</a><blockquote>%s<br>rest</blockquote>' \
    "$2" "$3" "$6" >"$page"
  n=$4
  while [ "$n" -gt 0 ]; do
    printf '<blockquote>a reply</blockquote>' >>"$page"
    n=$((n - 1))
  done
  touch -d "$5" "$page"
}
thread=https://img.example.net/b/res/1350000000.htm
save a.htm "$thread" 1718000000003 2 '2025-11-08 03:00 UTC' 'three saves'
save 'a (1).htm' "$thread" 1718000000003 5 '2025-11-09 03:00 UTC' 'three saves'
save b/1350000000/index.htm "$thread" 1718000000003 1 '2025-11-07 03:00 UTC' 'three saves'
mkdir -p "$kit/htm/b/1350000000/thumbs"
"$magick" -size 200x150 xc:'#88aacc' "$kit/htm/b/1350000000/thumbs/1718000000003s.jpg"
save may.example.net/b/777.html https://may.example.net/b/res/777.htm 1718000000002 0 \
  '2025-11-08 03:00 UTC' 'one save'
printf '<blockquote>no thread told<br>rest</blockquote>' >"$kit/htm/loose.htm"

(cd "$kit" && printf '\n' | $launcher "$catalogue" >"$kit/out" 2>&1) || {
  fail "the catalogue program failed:"
  cat "$kit/out"
  exit 1
}

cat >"$kit/check.htm" <<'HTML'
<!DOCTYPE html><html><body><pre id="out">PENDING</pre>
<iframe id="on" src="catalogue.htm" width="900" height="700"></iframe>
<iframe id="off" src="catalogue.htm" sandbox="allow-same-origin" width="900" height="700"></iframe>
<script>
var lines = [];
function say(kind, what, value) { lines.push(kind + "\t" + what + "\t" + value); }
function path_of(href) { return decodeURIComponent(href.substring(href.indexOf("/htm/") + 5)); }
function opens(href) {
  var request = new XMLHttpRequest();
  try { request.open("GET", href, false); request.send(); return request.responseText.length > 0; }
  catch (e) { return false; }
}
// Every entry on view: the page it shows, its saves' count, the list of its saves as it reads and
// each of its links by its text and its page, and whether each link opens it.
function entries(kind, doc) {
  var rows = doc.querySelectorAll("tr.thread"), shown = 0;
  for (var i = 0; i < rows.length; i++) {
    if (rows[i].hidden || rows[i].getClientRects().length == 0) continue;
    shown++;
    var name = path_of(rows[i].querySelector("a[href]").href);
    var list = rows[i].querySelector(".saves"), saves = [];
    var links = list ? list.querySelectorAll("a[href]") : [];
    for (var k = 0; k < links.length; k++) {
      saves.push(links[k].textContent + " " + path_of(links[k].href) +
                 (opens(links[k].href) ? "" : " (does not open)"));
    }
    say(kind, name, rows[i].getAttribute("data-saves") + " | " + (list ? list.textContent : "") +
        " | " + saves.join(" | "));
    var image = rows[i].querySelector("img");
    if (!image.complete) image.scrollIntoView();
  }
  say(kind, "entries", shown);
}
function thumbnail(tries) {
  var image = document.getElementById("on").contentDocument.querySelector("tr.thread img");
  if (!image.complete && tries > 0) { setTimeout(function () { thumbnail(tries - 1); }, 100); return; }
  say("ON", "thumbnail", image.getAttribute("src") + " " + image.naturalWidth);
  document.getElementById("out").textContent = "\nBEGIN\n" + lines.join("\n") + "\nEND\n";
}
window.addEventListener("load", function () {
  entries("ON", document.getElementById("on").contentDocument);
  entries("OFF", document.getElementById("off").contentDocument);
  thumbnail(50);
});
</script></body></html>
HTML

CHROMIUM=$browser timeout 120 node "$here/dump_dom.js" "file://$kit/check.htm" "$kit/profile" \
  >"$kit/dom.html" 2>"$kit/browser.log" || {
  cat "$kit/browser.log"
  exit 1
}
sed -n '/^BEGIN$/,/^END$/p' "$kit/dom.html" | sed '1d;$d' |
  sed 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' | iconv -f UTF-8 -t UTF-8 >"$kit/seen"
[ -s "$kit/seen" ] || { fail "the check page saw nothing:"; cat "$kit/dom.html"; exit 1; }

saves="3 | 保存3件：25/11/09 5レス、25/11/08 2レス、25/11/07 1レス | 25/11/09 5レス a (1).htm | 25/11/08 2レス a.htm | 25/11/07 1レス b/1350000000/index.htm"
{
  for kind in ON OFF; do
    printf '%s\t%s\t%s\n' "$kind" "a (1).htm" "$saves" "$kind" "may.example.net/b/777.html" "1 |  | " \
      "$kind" loose.htm "1 |  | " "$kind" entries 3
  done
  printf 'ON\tthumbnail\t./cat/1718000000003c.jpg 200\n'
} >"$kit/expected"
if ! cmp -s "$kit/expected" "$kit/seen"; then
  fail "the entries are not one a thread with its saves:"
  diff "$kit/expected" "$kit/seen" || true
fi
[ "$status" -eq 0 ] && echo "one entry a thread, with its saves, scripts on and off"
exit "$status"
