#!/bin/sh
# The whole flow a user follows, checked in a real browser: pages saved "complete" into htm/ (each
# page with its <name>_files/ folder holding the board's thumbnail, drawn here with ImageMagick),
# morivane run in htm/, morivane-catalogue run in the folder above; then headless Chromium opens
# catalogue.htm and every thumbnail must have loaded (naturalWidth > 0) and be shown at most 64
# pixels wide and high (a page saved after morivane ran, with no row file and no thumbnail, shows
# the placeholder), every entry must carry its facts' attributes, every link must open an existing
# page in htm/, and pages whose first lines
# hold a script, a frame of a saved page, a script from a _files/ folder or a <base> must not get
# any of it to run or to move a link in the catalogue.
#   catalogue_in_browser.sh KIT MORIVANE MORIVANE_CATALOGUE [LAUNCHER]
# KIT is the folder to work in (the unpacked zip, the installed kit, or an empty folder), created
# if missing; LAUNCHER runs the programs (scripts/wine for the .exe files). With SCREENSHOT=FILE
# it leaves out the crafted pages and takes a picture of the catalogue into FILE instead of checking
# it (scripts/make-catalogue-picture). Exits 77 (skipped) without Chromium or ImageMagick.
set -eu
kit=$1 morivane=$2 catalogue=$3 launcher=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
morivane=$(absolute "$morivane")
catalogue=$(absolute "$catalogue")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")

browser=$(command -v chromium || command -v chromium-browser || true)
# Debian's ImageMagick 6 under its own name, so that no other "convert" on PATH gets in the way.
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || [ -z "$magick" ]; then
  echo "no chromium or no ImageMagick: skipping the browser check"
  exit 77
fi
mkdir -p "$kit/htm"
kit=$(cd "$kit" && pwd -P)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-browser-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# save NAME IMAGE FIRST_LINE DRAWING: a thread page as a browser's complete save leaves it, its
# thumbnail (board size, up to 250 pixels) in NAME's _files folder. Without IMAGE, a thread
# without a picture.
save() {
  name=$1 image=$2 line=$3
  shift 3
  if [ -n "$image" ]; then
    files="$kit/htm/${name%.*}_files"
    mkdir -p "$files"
    "$magick" "$@" -quality 90 "$files/${image}s.jpg"
    printf '<a href="https://example.net/b/src/%s.jpg"><img src="./%s_files/%ss.jpg"></a>' \
      "$image" "${name%.*}" "$image" >"$kit/htm/$name"
  else
    : >"$kit/htm/$name"
  fi
  printf '<blockquote>%s<br>rest</blockquote>' "$line" >>"$kit/htm/$name"
}
save mountains.htm 1718000000001 "$(printf '\215\241\217T\226\226\202\315\202\307\202\261\202\314\216R\202\311\223o\202\351\201H')" \
  -size 250x188 gradient:'#7fbfe9'-'#e6f4fd' -fill '#fff1a8' -draw 'circle 190,40 190,62' \
  -fill '#7aa86e' -draw 'polygon 0,188 0,125 67,72 144,188' \
  -fill '#4f8050' -draw 'polygon 62,188 158,48 250,140 250,188' \
  -fill '#ffffff' -draw 'polygon 158,48 134,82 146,77 158,89 170,74 182,82'
save 'うちのねこ.htm' 1718000123456 "$(printf '\202\244\202\277\202\314\202\313\202\261\202\252\224\240\202\251\202\347\217o\202\304\202\261\202\310\202\242')" \
  -size 188x250 xc:'#fbeedd' -fill '#8e8e8e' -draw 'ellipse 94,90 52,42 0,360' \
  -fill '#c98f4e' -draw 'rectangle 20,120 168,240' -fill '#e7c58f' -draw 'rectangle 82,120 106,240'
save 'last week.html' 1717000000000 'an older thread' \
  -size 250x120 xc:'hsl(200,45%,80%)' -fill 'hsl(200,45%,55%)' -draw 'circle 60,60 60,20'
save text_only.htm '' "$(printf '\211\346\221\234\202\314\202\310\202\242\203X\203\214')"
pages=4 dated=3 oldest='last week.html'
if [ -z "${SCREENSHOT:-}" ]; then
  # First lines are markup from the pages; in the catalogue they must stay inert. A script in the
  # line itself, and in an attribute; a frame that shows a saved page, which has scripts of its
  # own; a script from a saved page's _files/ folder, the catalogue's own folder as far as the
  # browser can tell; and a <base> that would send every link and thumbnail elsewhere.
  save crafted.htm 1716000000000 '<script>document.title="SCRIPT-RAN inline"</script><img src=x onerror="document.title=&quot;SCRIPT-RAN onerror&quot;">' \
    -size 64x64 xc:'#dddddd'
  save saved.htm '' 'a saved page with a script'
  printf '<script>parent.document.title = "SCRIPT-RAN in a frame";</script>' >>"$kit/htm/saved.htm"
  save framing.htm '' '<iframe src="./htm/saved.htm"></iframe>'
  save script_file.htm 1716000000001 '<script src="./htm/script_file_files/saved.js"></script>' \
    -size 64x64 xc:'#cccccc'
  printf 'document.title = "SCRIPT-RAN from _files";\n' >"$kit/htm/script_file_files/saved.js"
  save base.htm '' '<base href="https://example.net/elsewhere/">'
  pages=9 dated=5 oldest=crafted.htm
fi

run() { # run FOLDER PROGRAM INPUT
  (cd "$1" && printf "$3" | $launcher "$2" >"$scratch/out" 2>&1) || {
    fail "$(basename "$2") failed in $1:"
    cat "$scratch/out"
    exit 1
  }
}
run "$kit/htm" "$morivane" 'y\n\n'
if [ -z "${SCREENSHOT:-}" ]; then
  # Saved after morivane ran, so without a row file: the catalogue makes its row itself. Its
  # thumbnail is nowhere, and its entry must show the placeholder rather than a broken image.
  printf '<a href="https://example.net/b/src/1715000000000.jpg">i</a><blockquote>no row file<br>' \
    >"$kit/htm/no_row.htm"
  pages=$((pages + 1)) dated=$((dated + 1)) oldest=no_row.htm
fi
run "$kit" "$catalogue" '\n'
[ -f "$kit/catalogue.htm" ] || { fail "no catalogue.htm"; exit 1; }

sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox # chromium's sandbox refuses to run as root
chrome() {
  # shellcheck disable=SC2086 # $sandbox is one flag or none
  timeout 120 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync $sandbox \
    --user-data-dir="$scratch/profile" --allow-file-access-from-files "$@" 2>"$scratch/browser.log"
}
if [ -n "${SCREENSHOT:-}" ]; then
  # Both views side by side: the list as a first visit shows it, then the grid, chosen the way
  # a link to a place in the page chooses it (its URL's fragment).
  shoot() {
    chrome --hide-scrollbars --force-device-scale-factor=1 --window-size=820,470 \
      --screenshot="$1" "file://$kit/catalogue.htm$2" >/dev/null || {
      cat "$scratch/browser.log"
      exit 1
    }
  }
  shoot "$scratch/list.png" ""
  shoot "$scratch/grid.png" "#p=1&view=grid"
  "$magick" "$scratch/list.png" "$scratch/grid.png" -background '#888888' -splice 4x0 +append \
    -chop 4x0 -strip "$SCREENSHOT"
  exit 0
fi

# The catalogue lets no script run, so the checks run in a page of their own that opens it in a
# frame and looks inside once everything has loaded.
cat >"$kit/check.htm" <<'HTML'
<!DOCTYPE html><html><body><pre id="out">PENDING</pre>
<iframe id="page" src="catalogue.htm" width="800" height="600"></iframe>
<script>
document.getElementById("page").addEventListener("load", function () {
  var doc = this.contentDocument, lines = [];
  var images = doc.getElementsByTagName("img");
  for (var i = 0; i < images.length; i++) {
    if (images[i].getAttribute("src").indexOf("./cat/") != 0) continue;  // the crafted page's
    var box = images[i].getBoundingClientRect();
    lines.push("IMG\t" + images[i].getAttribute("src") + "\t" + images[i].naturalWidth + "\t" +
               Math.round(box.width) + "\t" + Math.round(box.height));
  }
  var links = doc.getElementsByTagName("a");
  for (var i = 0; i < links.length; i++) {
    var request = new XMLHttpRequest(), size = -1;
    try { request.open("GET", links[i].href, false); request.send(); size = request.responseText.length; }
    catch (e) {}
    lines.push("LINK\t" + links[i].href + "\t" + size);
  }
  var entries = doc.querySelectorAll("tr.thread[data-posted][data-replies][data-saved][data-board]");
  lines.push("ENTRIES\t" + entries.length);
  var dated = 0;
  for (var i = 0; i < entries.length; i++) {
    if (/\d\d\/\d\d\/\d\d\(.\) \d\d:\d\d/.test(entries[i].textContent)) dated++;
  }
  lines.push("DATED\t" + dated);
  // The page's own controls, worked as a user works them: the grid, a filter, a sort.
  var win = this.contentWindow;
  var shown = function () {
    var names = [], rows = doc.querySelectorAll("tr.thread");
    for (var i = 0; i < rows.length; i++) {
      if (rows[i].getClientRects().length == 0) continue;
      var href = rows[i].querySelector("a").getAttribute("href");
      names.push(decodeURIComponent(href.substring(href.lastIndexOf("/") + 1)));
    }
    return names.join(" ");
  };
  var grid = doc.querySelector("input[type=radio][value=grid]");
  var filter = doc.querySelector("input[type=search]");
  var sorter = doc.querySelector("select");
  if (!grid || !filter || !sorter) {
    lines.push("CONTROLS\tmissing");
  } else {
    grid.click();
    lines.push("VIEW\t" + (doc.querySelector("[data-view=grid]") ? "grid" : "-"));
    filter.value = "older";
    filter.dispatchEvent(new win.Event("input"));
  }
  var finish = function () {
    if (filter && sorter) {
      lines.push("FILTER\t" + shown());
      filter.value = "";
      filter.dispatchEvent(new win.Event("input"));
      sorter.value = "oldest";
      sorter.dispatchEvent(new win.Event("change"));
      lines.push("OLDEST\t" + shown().split(" ")[0]);
    }
    lines.push("TITLE\t" + doc.title);
    document.getElementById("out").textContent = "\nBEGIN\n" + lines.join("\n") + "\nEND\n";
  };
  setTimeout(finish, 500);  // a filter may wait for the typing to pause
});
</script></body></html>
HTML
chrome --virtual-time-budget=10000 --dump-dom "file://$kit/check.htm" >"$scratch/dom.html" || {
  cat "$scratch/browser.log"
  exit 1
}
rm -f "$kit/check.htm"
sed -n '/^BEGIN$/,/^END$/p' "$scratch/dom.html" | sed '1d;$d' >"$scratch/seen"
[ -s "$scratch/seen" ] || { fail "the check page saw nothing:"; cat "$scratch/dom.html"; exit 1; }

tab=$(printf '\t')
images=0 links=0
while IFS="$tab" read -r kind what a b c; do
  case $kind in
    IMG)
      images=$((images + 1))
      [ "$a" -gt 0 ] || fail "the thumbnail $what did not load"
      [ "$b" -le 64 ] && [ "$c" -le 64 ] || fail "the thumbnail $what is shown ${b}x$c, past 64"
      [ "$b" -gt 0 ] && [ "$c" -gt 0 ] || fail "the thumbnail $what is not shown"
      ;;
    LINK)
      links=$((links + 1))
      case $what in
        "file://$kit/htm/"*) ;;
        *) fail "the link $what leads out of htm/" ;;
      esac
      [ "$a" -gt 0 ] || fail "the link $what opens no page"
      ;;
    ENTRIES)
      [ "$what" -eq "$pages" ] || fail "$what entries carry their facts' attributes, for $pages pages"
      ;;
    DATED)
      [ "$what" -eq "$dated" ] || fail "$what entries show their post time, for $dated dated pages"
      ;;
    CONTROLS) fail "the page's controls are missing" ;;
    VIEW) [ "$what" = grid ] || fail "the grid view cannot be chosen" ;;
    FILTER) [ "$what" = "last week.html" ] || fail "the filter 'older' shows '$what'" ;;
    OLDEST) [ "$what" = "$oldest" ] || fail "the oldest thread first is '$what', not '$oldest'" ;;
    TITLE)
      case $what in
        SCRIPT-RAN*) fail "a script from a page ran in the catalogue: $what" ;;
      esac
      ;;
  esac
done <"$scratch/seen"
[ "$images" -eq "$pages" ] || fail "$images thumbnails for $pages pages"
[ "$links" -eq $((pages * 2)) ] || fail "$links links for $pages pages"
grep -q '<script>' "$kit/catalogue.htm" || fail "the crafted first line is not in the catalogue"
[ "$status" -eq 0 ] && echo "catalogue.htm: $images thumbnails loaded and at most 64 pixels, $links links open their pages, the post times shown, the grid, the filter and the sort work, no script ran"
exit "$status"
