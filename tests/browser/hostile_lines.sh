#!/bin/sh
# First lines written to take over the catalogue page, each in a page of its own between two
# ordinary ones, in headless Chromium with scripts on and off: a refresh to a listener of this
# test's, a style sheet that hides every entry, a preconnect to the listener, and the tags that
# swallow what follows them (a comment, <plaintext>, <xmp>, <textarea>, </table>). Each must change
# nothing outside its own entry: the page stays the catalogue, every entry is there, and the
# listener is never reached.
#   hostile_lines.sh MORIVANE_CATALOGUE [WINE]
# Exits 77 (skipped) without Chromium or Node.js.
set -eu
catalogue=$1 wine=${2:-}
browser=$(command -v chromium || command -v chromium-browser || true)
node=$(command -v node || true)
if [ -z "$browser" ] || [ -z "$node" ]; then
  echo "no chromium or no node: skipping the browser check"
  exit 77
fi
kit=$(mktemp -d "${TMPDIR:-/tmp}/morivane-hostile-XXXXXX")
listener=""
trap '[ -z "$listener" ] || kill "$listener" 2>/dev/null; rm -rf "$kit"' EXIT
mkdir -p "$kit/htm"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# A listener on a free port of the loopback: it writes every request it gets to a file.
"$node" -e '
  const server = require("http").createServer((request, response) => {
    require("fs").appendFileSync(process.argv[1], request.method + " " + request.url + "\n");
    response.end("reached");
  });
  server.on("connection", () => require("fs").appendFileSync(process.argv[1], "connection\n"));
  server.listen(0, "127.0.0.1", () => require("fs").writeFileSync(process.argv[2], String(server.address().port)));
' "$kit/requests" "$kit/port" &
listener=$!
tries=0
while [ ! -s "$kit/port" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
port=$(cat "$kit/port")
: >"$kit/requests"

# page NUMBER FIRST_LINE: a thread page whose opening comment begins with FIRST_LINE.
page() {
  printf '<a href="https://may.example.net/b/src/17180000000%02d.jpg">i</a><blockquote>%s<br>rest</blockquote>' \
    "$1" "$2" >"$kit/htm/$(printf 'p%02d' "$1").htm"
}
number=10
for line in \
  "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:$port/refresh\">" \
  '<style>tr.thread{display:none !important}</style>' \
  "<link rel=\"preconnect\" href=\"http://127.0.0.1:$port/\"><link rel=\"stylesheet\" href=\"http://127.0.0.1:$port/s.css\">" \
  '<!-- swallowing' '<plaintext>swallowing' '<xmp>swallowing' '<textarea>swallowing' \
  '</td></tr></table>swallowing' \
  "<a href=\"javascript:location='http://127.0.0.1:$port/js'\">a link</a>" \
  "<img src=\"http://127.0.0.1:$port/img\">"; do
  page $number 'ordinary before'
  page $((number + 1)) "$line"
  page $((number + 2)) 'ordinary after'
  number=$((number + 3))
done
pages=$(ls "$kit/htm" | wc -l)
(cd "$kit" && printf '\n' | $wine "$catalogue" >"$kit/out" 2>&1) || {
  fail "the catalogue program failed:"
  cat "$kit/out"
  exit 1
}

# The catalogue twice, in frames: as it is (scripts on) and sandboxed without scripts. What each
# frame holds a few seconds after it loaded, as lines of FRAME<TAB>KIND<TAB>VALUE.
cat >"$kit/check.htm" <<'HTML'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>check</title></head><body>
<iframe id="on" src="catalogue.htm" width="900" height="700"></iframe>
<iframe id="off" src="catalogue.htm" sandbox="allow-same-origin" width="900" height="700"></iframe>
<pre id="out"></pre>
<script>
function report(name, frame) {
  var lines = [], doc;
  try { doc = frame.contentDocument; } catch (e) { return [name + "\tlocation\tunreadable"]; }
  if (!doc || !doc.location) return [name + "\tlocation\tnone"];
  lines.push(name + "\tlocation\t" + doc.location.pathname.replace(/.*\//, ""));
  var shown = 0, rows = doc.querySelectorAll("tr.thread");
  for (var i = 0; i < rows.length; i++) {
    if (doc.defaultView.getComputedStyle(rows[i]).display !== "none") shown++;
  }
  lines.push(name + "\tshown\t" + shown);
  lines.push(name + "\tstyles\t" + doc.querySelectorAll("style").length);
  lines.push(name + "\tforeign\t" + doc.querySelectorAll(
      "meta[http-equiv]:not([http-equiv='Content-Security-Policy']), link, plaintext, xmp, textarea, body img:not([src*='cat/'])").length);
  var text = doc.body ? doc.body.textContent : "";
  lines.push(name + "\tlast\t" + (text.indexOf("ordinary after") >= 0 ? "there" : "gone"));
  return lines;
}
window.addEventListener("load", function () {
  setTimeout(function () {
    var lines = report("ON", document.getElementById("on")).concat(report("OFF", document.getElementById("off")));
    document.getElementById("out").textContent = "\n" + lines.join("\n") + "\n";
  }, 3000);
});
</script></body></html>
HTML
sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox # chromium's sandbox refuses to run as root
timeout 120 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync $sandbox --user-data-dir="$kit/profile" \
  --allow-file-access-from-files --virtual-time-budget=10000 --dump-dom "file://$kit/check.htm" \
  >"$kit/dom.html" 2>"$kit/browser.log" || {
  cat "$kit/browser.log"
  exit 1
}
grep -E '^(ON|OFF)	' "$kit/dom.html" >"$kit/seen" || true
[ -s "$kit/seen" ] || { fail "the check page saw nothing:"; cat "$kit/dom.html"; exit 1; }
for frame in ON OFF; do
  for expected in "location	catalogue.htm" "shown	$pages" "styles	1" "foreign	0" "last	there"; do
    grep -qxF "$frame	$expected" "$kit/seen" ||
      fail "scripts ${frame}: wanted '$expected', saw '$(grep "^$frame	${expected%%	*}	" "$kit/seen" | cut -f2-)'"
  done
done
sleep 1
if [ -s "$kit/requests" ]; then
  fail "the listener was reached:"
  cat "$kit/requests"
fi
[ $status -ne 0 ] || echo "no first line changed anything outside its own entry, scripts on or off"
exit $status
