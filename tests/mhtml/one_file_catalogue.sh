#!/bin/sh
# A folder that mixes every way a thread page gets saved gives a row for every page and a catalogue
# with every thumbnail, and the catalogue's links open the pages saved as one file in a browser.
# htm/ holds a "complete" save (the page and its _files/ folder), two pages that headless Chromium
# saved as MHTML with the DevTools protocol's Page.captureSnapshot (save_mhtml.js: one Shift-JIS
# page of the old layout, one UTF-8 page of the current one), an .mht as the older Windows browser
# wrote them (CR LF, the page in base64 under a Shift-JIS charset, a relative thumbnail address)
# and a single-file HTML save (the thumbnail in a data: URI). morivane runs in htm/, then
# morivane-catalogue above it: every page has its row, and every thumbnail lands in cat/, byte for
# byte the one the page was saved with. Then Chromium opens catalogue.htm (open_catalogue.js):
# every thumbnail loads and none is the placeholder, every link leads to a page in htm/, and every
# link to an .mhtml or .mht page opens it, its title and its first line shown.
#   one_file_catalogue.sh MORIVANE MORIVANE_CATALOGUE [LAUNCHER]
# LAUNCHER runs the programs (scripts/wine for the .exe files). Exits 77 (skipped) without
# Chromium, node, puppeteer-core (scripts/install-deps installs it) or ImageMagick.
set -eu
morivane=$1 catalogue=$2 launcher=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
morivane=$(absolute "$morivane")
catalogue=$(absolute "$catalogue")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")

browser=$(command -v chromium || command -v chromium-browser || true)
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || ! command -v node >/dev/null || [ -z "$magick" ] ||
  [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "no chromium, node, puppeteer-core or ImageMagick: skipping the one-file catalogue"
  exit 77
fi
# Chromium writes the pages' absolute file: addresses into its archives, so the folder's path is in
# them: a name of letters, no run of 13 digits that could pass for an image name.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-onefile-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
scratch=$(cd "$scratch" && pwd -P)
kit=$scratch/kit
mkdir -p "$kit/htm" "$scratch/pages/thumb" "$scratch/drawn"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
crlf() { sed 's/$/\r/'; }

# draw IMAGE SIZE FROM TO: the board's thumbnail of IMAGE, a gradient, into drawn/.
draw() {
  "$magick" -size "$2" gradient:"$3"-"$4" -quality 90 "$scratch/drawn/$1s.jpg"
}
draw 1718000000001 250x188 '#7fbfe9' '#e6f4fd'
draw 1718000000002 188x250 '#fbeedd' '#c98f4e'
draw 1718000000003 250x200 '#e6d3f5' '#8a5fb0'
draw 1718000000004 200x150 '#d8f0d0' '#4f8050'
draw 1718000000005 250x250 '#fde2e2' '#c0504d'

# thread TITLE IMAGE SRC LINE CHARSET: a thread page of the current layout, its opening post's
# thumbnail at SRC (UTF-8 text, converted when CHARSET is Shift_JIS). Each image's thread has a
# number of its own (No.201 for the image ending in 1, and so on), so that every page is a thread
# of its own in the catalogue.
thread() {
  number=$((200 + ${2#171800000000}))
  text="<!DOCTYPE html>
<html lang=\"ja\"><head><meta charset=\"$5\">
<title>$1</title>
</head><body>
<div class=\"thre\" data-res=\"100\">
<a href=\"https://may.2chan.net/b/src/$2.jpg\" target=\"_blank\">$2.jpg</a>-(12 KB)<br>
<a href=\"https://may.2chan.net/b/src/$2.jpg\" target=\"_blank\"><img src=\"$3\" border=\"0\" align=\"left\" alt=\"12 KB\"></a>
<span class=\"csb\">無題</span>Name<span class=\"cnm\">としあき</span><span class=\"cno\">No.$number</span>
<blockquote>$4<br>二行目</blockquote>
<table border=\"0\"><tbody><tr><td class=\"rtd\"><span class=\"cno\">No.101</span><blockquote>レス</blockquote></td></tr></tbody></table>
</div></body></html>"
  if [ "$5" = utf-8 ]; then printf '%s\n' "$text"; else printf '%s\n' "$text" | iconv -f UTF-8 -t CP932; fi
}

# page NAME TITLE IMAGE LINE: the expected title and first line of each page, for the checks.
: >"$scratch/expected"
page() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$scratch/expected"; }

# A complete save: the page and its thumbnail in its _files/ folder.
mkdir "$kit/htm/complete_files"
cp "$scratch/drawn/1718000000001s.jpg" "$kit/htm/complete_files/"
thread '完全保存のスレ' 1718000000001 ./complete_files/1718000000001s.jpg '完全な保存' Shift_JIS \
  >"$kit/htm/complete.htm"
page complete.htm '完全保存のスレ' 1718000000001 '完全な保存'

# Two pages saved by Chromium as MHTML, their thumbnails beside them when they were opened.
cp "$scratch/drawn/1718000000002s.jpg" "$scratch/drawn/1718000000003s.jpg" "$scratch/pages/thumb/"
thread '週末の山歩きスレ' 1718000000002 thumb/1718000000002s.jpg '今週末はどこの山に登る？' \
  Shift_JIS >"$scratch/pages/old.htm"
thread 'うちのねこ - 二次元裏＠ふたば' 1718000000003 thumb/1718000000003s.jpg 'うちのねこ♥' utf-8 \
  >"$scratch/pages/new.html"
if ! (cd "$here" && timeout 120 node save_mhtml.js "$scratch/profile" \
  "$scratch/pages/old.htm=$kit/htm/chromium_old.mhtml" \
  "$scratch/pages/new.html=$kit/htm/chromium_new.mhtml") >"$scratch/node.log" 2>&1; then
  cat "$scratch/node.log"
  echo "FAIL: Chromium did not save the pages"
  exit 1
fi
page chromium_old.mhtml '週末の山歩きスレ' 1718000000002 '今週末はどこの山に登る？'
page chromium_new.mhtml 'うちのねこ - 二次元裏＠ふたば' 1718000000003 'うちのねこ♥'
for archive in chromium_old.mhtml chromium_new.mhtml; do
  grep -q '^Content-Transfer-Encoding: quoted-printable' "$kit/htm/$archive" ||
    fail "$archive: no quoted-printable part"
  grep -q '^Content-Type: image/jpeg' "$kit/htm/$archive" || fail "$archive: no image part"
done

# An .mht as the older Windows browser wrote it.
boundary='----=_NextPart_000_0000_01D9A2B3.C4D5E6F0'
{
  printf '%s\n' 'From: <Saved by Windows Internet Explorer 8>' 'Subject: old' \
    'MIME-Version: 1.0' 'Content-Type: multipart/related;' '	type="text/html";' \
    "	boundary=\"$boundary\"" '' 'This is a multi-part message in MIME format.' '' \
    "--$boundary" 'Content-Type: text/html;' '	charset="shift_jis"' \
    'Content-Transfer-Encoding: base64' 'Content-Location: http://may.2chan.net/b/res/4.htm' ''
  thread '昔のスレ' 1718000000004 ../thumb/1718000000004s.jpg '十年前のスレ' Shift_JIS |
    base64 -w 76
  printf '%s\n' '' "--$boundary" 'Content-Type: image/jpeg' 'Content-Transfer-Encoding: base64' \
    'Content-Location: http://may.2chan.net/b/thumb/1718000000004s.jpg' ''
  base64 -w 76 "$scratch/drawn/1718000000004s.jpg"
  printf '%s\n' '' "--$boundary--"
} | crlf >"$kit/htm/older.mht"
page older.mht '昔のスレ' 1718000000004 '十年前のスレ'

# A single-file HTML save: the thumbnail inside the page.
thread '単一ファイルのスレ' 1718000000005 \
  "data:image/jpeg;base64,$(base64 -w 0 "$scratch/drawn/1718000000005s.jpg")" \
  '一つのファイルに保存' utf-8 >"$kit/htm/single.html"
page single.html '単一ファイルのスレ' 1718000000005 '一つのファイルに保存'
pages=$(wc -l <"$scratch/expected")

run() { # run FOLDER PROGRAM INPUT
  (cd "$1" && printf '%b' "$3" | $launcher "$2" >"$scratch/out" 2>&1) || {
    fail "$(basename "$2") failed in $1:"
    iconv -f CP932 -t UTF-8 "$scratch/out" || cat "$scratch/out"
    exit 1
  }
}

# A row for every page, its image name recognised.
run "$kit/htm" "$morivane" 'y\n\n'
grep -qF "$(sjis "　${pages}個のhtmファイルを処理しました。")" "$scratch/out" ||
  fail "morivane did not process $pages pages"
tab=$(printf '\t')
while IFS="$tab" read -r name _ image _; do
  grep -qF "./cat/${image}c.jpg" "$kit/htm/${name%.*}.txt" 2>/dev/null ||
    fail "$name: no row naming its image $image"
  grep -qx "$name,1,1$(printf '\r')" "$kit/htm/log.csv" || fail "$name: not recognised in the log"
done <"$scratch/expected"

# Every thumbnail in cat/, the one each page was saved with.
run "$kit" "$catalogue" '\n'
grep -qF "$(sjis "　${pages}件のスレをカタログに載せました（保存${pages}件：行ファイルから${pages}件、ページから0件）。")" \
  "$scratch/out" || fail "not $pages rows in the catalogue"
grep -qF "$(sjis "　サムネイル：追加 ${pages}枚、既存 0枚、見つからず 0枚")" "$scratch/out" || {
  fail "not every thumbnail added:"
  iconv -f CP932 -t UTF-8 "$scratch/out"
}
while IFS="$tab" read -r name _ image _; do
  cmp -s "$scratch/drawn/${image}s.jpg" "$kit/cat/${image}c.jpg" ||
    fail "$name: cat/${image}c.jpg is not the thumbnail it was saved with"
done <"$scratch/expected"
[ ! -e "$kit/cat/c.jpg" ] || fail "the placeholder was needed"

# What Chromium shows of the catalogue and of the pages it links to.
if ! (cd "$here" && timeout 150 node open_catalogue.js "$scratch/profile-open" \
  "$kit/catalogue.htm") >"$scratch/shown" 2>"$scratch/node.log"; then
  cat "$scratch/node.log"
  echo "FAIL: Chromium did not open the catalogue"
  exit 1
fi
images=0 links=0 opened=0
while IFS="$tab" read -r kind what a b; do
  case $kind in
    IMG)
      images=$((images + 1))
      case $what in
        ./cat/c.jpg) fail "an entry shows the placeholder" ;;
        ./cat/*c.jpg) ;;
        *) fail "an image $what that is no thumbnail of cat/" ;;
      esac
      [ "$a" -gt 0 ] || fail "the thumbnail $what did not load"
      ;;
    LINK)
      links=$((links + 1))
      case $what in
        "file://$kit/htm/"*) [ -f "${what#file://}" ] || fail "the link $what names no page" ;;
        *) fail "the link $what leads out of htm/" ;;
      esac
      ;;
    PAGE)
      opened=$((opened + 1))
      name=${what##*/}
      expected=$(awk -F "$tab" -v name="$name" '$1 == name { print $2 "\t" $4 }' "$scratch/expected")
      [ "$a" = "${expected%%"$tab"*}" ] ||
        fail "$name opened from the catalogue shows the title \"$a\", not \"${expected%%"$tab"*}\""
      case $b in
        *"${expected#*"$tab"}"*) ;;
        *) fail "$name opened from the catalogue does not show its first line: $b" ;;
      esac
      ;;
  esac
done <"$scratch/shown"
archives=$(grep -c '\.mht' "$scratch/expected")
[ "$images" -eq "$pages" ] || fail "$images thumbnails shown for $pages pages"
[ "$links" -eq $((pages * 2)) ] || fail "$links links for $pages pages"
[ "$opened" -eq $((archives * 2)) ] || fail "$opened links to archives opened, not $((archives * 2))"
[ "$status" -eq 0 ] &&
  echo "$pages pages saved four ways: every row, every thumbnail shown, $opened links to archives open in Chromium"
exit "$status"
