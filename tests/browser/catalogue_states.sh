#!/bin/sh
# The catalogue page's state and board selects, checked in headless Chromium on a catalogue that
# morivane-catalogue makes from pages saved in each state: the state select (named state) keeps
# the threads about to expire, at their reply limit, with posts deleted, the saved not-found pages
# or those with nothing said; the board select keeps one board server's board; both together keep
# what both choose; the not-found pages come after every thread, in every sort; and the state
# chosen is still chosen after a reload.
#   catalogue_states.sh MORIVANE_CATALOGUE
# Exits 77 (skipped) without Chromium, node or puppeteer-core.
set -eu
catalogue=$1
here=$(cd "$(dirname "$0")" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ] || ! command -v node >/dev/null ||
  [ ! -d "$here/../mhtml/node_modules/puppeteer-core" ]; then
  echo "no chromium, node or puppeteer-core: skipping the browser check"
  exit 77
fi
kit=$(mktemp -d "${TMPDIR:-/tmp}/morivane-states-XXXXXX")
trap 'rm -rf "$kit"' EXIT
mkdir -p "$kit/htm"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# save NAME IMAGE SERVER NOTE POSTS: a thread page of the board SERVER/b (its address the
# saved-from comment's), NOTE after its opening post, POSTS (markup) after that.
save() {
  printf '<!-- saved from url=(0040)https://%s.example.net/b/res/%s.htm -->\n' "$3" "$2" >"$kit/htm/$1"
  printf '<a href="https://%s.example.net/b/src/%s.jpg">i</a><blockquote>%s<br></blockquote>%s%s' \
    "$3" "$2" "${1%.htm}" "$4" "$5" >>"$kit/htm/$1"
}
reply='<table border=0><tr><td>No.2<blockquote>reply</blockquote></td></tr></table>'
deleted='<table border=0 class="deleted"><tr><td>No.3<blockquote>x</blockquote></td></tr></table>'
expiry=$(printf '<span class="cntd">20:59\215\240\217\301\202\246\202\334\202\267</span>')
limit=$(printf '<div>\217\343\214\300\202\311\222\102\202\265\202\334\202\265\202\275</div>')
save expiring.htm 1718000000005 may "$expiry" "$reply"
save full.htm 1718000000004 img "$limit" "$reply$reply"
save deleted.htm 1718000000003 may "" "$reply$deleted"
save live.htm 1718000000002 img "" "$reply$reply$reply"
save live_may.htm 1718000000001 may "" ""
printf '<!-- saved from url=(0040)https://may.example.net/b/res/1.htm -->\n<h1>404 File Not Found</h1>' \
  >"$kit/htm/gone.htm"
(cd "$kit" && printf '\n' | "$catalogue" >"$kit/out" 2>&1) || {
  fail "morivane-catalogue failed:"
  cat "$kit/out"
  exit 1
}

cat >"$kit/check.htm" <<'HTML'
<!DOCTYPE html><html><body><pre id="out">PENDING</pre>
<iframe id="page" src="catalogue.htm" width="900" height="700"></iframe>
<script>
var frame = document.getElementById("page"), lines = [];
function say(kind, what, value) { lines.push(kind + "\t" + what + "\t" + value); }
// The entries on view, threads and not-found pages, in the page's order, by their pages' names.
function shown() {
  var rows = frame.contentDocument.querySelectorAll("tr.thread, tr.gone"), out = [];
  for (var i = 0; i < rows.length; i++) {
    if (rows[i].hidden || rows[i].getClientRects().length == 0) continue;
    var href = rows[i].querySelector("a[href]").getAttribute("href");
    out.push(href.substring(href.lastIndexOf("/") + 1));
  }
  return out.join(" ");
}
function pick(selector, value) {
  var select = frame.contentDocument.querySelector(selector);
  select.value = value;
  select.dispatchEvent(new frame.contentWindow.Event("change", {bubbles: true}));
}
function check() {
  var doc = frame.contentDocument;
  // The board select lists its boards once the page is idle.
  if (doc.querySelectorAll("#catalogue-board option").length < 3) { setTimeout(check, 50); return; }
  say("ALL", "", shown());
  var states = ["none", "expiring", "full", "deleted", "gone", ""];
  for (var i = 0; i < states.length; i++) { pick("select[name=state]", states[i]); say("STATE", states[i], shown()); }
  var boards = ["may/b", "img/b", ""];
  for (var i = 0; i < boards.length; i++) { pick("#catalogue-board", boards[i]); say("BOARD", boards[i], shown()); }
  pick("#catalogue-board", "may/b"); pick("select[name=state]", "none"); say("BOTH", "may/b none", shown());
  pick("#catalogue-board", ""); pick("select[name=state]", "");
  pick("#catalogue-sort", "replies"); say("SORT", "replies", shown());
  pick("#catalogue-sort", "newest"); pick("select[name=state]", "full");
  frame.addEventListener("load", function () { setTimeout(after_reload, 50); });
  frame.contentWindow.location.reload();
}
function after_reload() {
  say("RELOAD", frame.contentDocument.querySelector("select[name=state]").value, shown());
  document.getElementById("out").textContent = "\nBEGIN\n" + lines.join("\n") + "\nEND\n";
}
window.addEventListener("load", check);
</script></body></html>
HTML

CHROMIUM=$browser timeout 120 node "$here/dump_dom.js" "file://$kit/check.htm" "$kit/profile" \
  >"$kit/dom.html" 2>"$kit/browser.log" || {
  cat "$kit/browser.log"
  exit 1
}
sed -n '/^BEGIN$/,/^END$/p' "$kit/dom.html" | sed '1d;$d' >"$kit/seen"
[ -s "$kit/seen" ] || { fail "the check page saw nothing:"; cat "$kit/dom.html"; exit 1; }

expect() { # expect KIND WHAT VALUE
  line=$(printf '%s\t%s\t%s' "$1" "$2" "$3")
  grep -qxF "$line" "$kit/seen" || fail "$1 $2: wanted '$3', saw '$(grep -F "$(printf '%s\t%s\t' "$1" "$2")" "$kit/seen" | cut -f3)'"
}
all="expiring.htm full.htm deleted.htm live.htm live_may.htm gone.htm"
expect ALL "" "$all"
expect STATE none "live.htm live_may.htm"
expect STATE expiring "expiring.htm"
expect STATE full "full.htm"
expect STATE deleted "deleted.htm"
expect STATE gone "gone.htm"
expect STATE "" "$all"
expect BOARD may/b "expiring.htm deleted.htm live_may.htm gone.htm"
expect BOARD img/b "full.htm live.htm"
expect BOARD "" "$all"
expect BOTH "may/b none" "live_may.htm"
expect SORT replies "live.htm full.htm deleted.htm expiring.htm live_may.htm gone.htm"
expect RELOAD full "full.htm"
exit $status
