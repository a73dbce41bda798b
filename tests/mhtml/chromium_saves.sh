#!/bin/sh
# Thread pages saved as one MHTML file by a real browser give the rows of the pages themselves.
# Four thread pages (Shift-JIS and UTF-8, each in the old table layout and in the current one) are
# opened in headless Chromium and saved with the DevTools protocol's Page.captureSnapshot
# (save_mhtml.js, puppeteer-core from this folder's node_modules); then morivane runs on the pages
# and their archives side by side, and each archive's row and log record must be its page's, the
# link naming the archive.
#   chromium_saves.sh MORIVANE [LAUNCHER]
# LAUNCHER runs the program (scripts/wine for the .exe). Exits 77 (skipped) without Chromium, node,
# puppeteer-core (scripts/install-deps installs it) or ImageMagick.
set -eu
morivane=$1 launcher=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
morivane=$(absolute "$morivane")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")

browser=$(command -v chromium || command -v chromium-browser || true)
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || ! command -v node >/dev/null || [ -z "$magick" ] ||
  [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "no chromium, node, puppeteer-core or ImageMagick: skipping the MHTML saves"
  exit 77
fi
# Chromium writes absolute file: links into the archive, so the folder's path is in it: a name of
# letters, no run of 13 digits that could pass for an image name.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-mhtml-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

# page NAME IMAGE CHARSET LAYOUT LINE: a thread page with its thumbnail in thumb/, the opening post
# in the layout given (old: a form and reply tables; new: a thread div and reply tables of the
# current board), in CHARSET (Shift_JIS or utf-8), LINE the first line of its comment.
page() {
  name=$1 image=$2 charset=$3 layout=$4 line=$5
  mkdir -p "$scratch/pages/thumb"
  "$magick" -size 250x188 gradient:'#7fbfe9'-'#e6f4fd' -quality 90 \
    "$scratch/pages/thumb/${image}s.jpg"
  if [ "$layout" = old ]; then
    text="<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">
<html><head>
<meta http-equiv=\"Content-Type\" content=\"text/html; charset=$charset\">
<title>週末の山歩きスレ</title>
</head><body>
<form action=\"futaba.php\" method=\"POST\">
画像ファイル名：<a href=\"src/$image.jpg\" target=\"_blank\">$image.jpg</a>-(84 B)<br>
<a href=\"src/$image.jpg\" target=\"_blank\"><img src=\"thumb/${image}s.jpg\" border=0 align=left width=250 height=188 hspace=20 alt=\"84 B\"></a>
<input type=checkbox name=\"100\" value=delete><font color=\"#cc1105\"><b>無題</b></font> Name <font color=\"#117743\"><b>としあき </b></font> 25/11/08(土)13:43:00 No.100
<blockquote>$line<br>自分は高尾山の予定<br>天気が心配</blockquote>
<table border=0><tr><td class=rts>…</td><td class=rtd>
<input type=checkbox name=\"101\" value=delete>Name <b>としあき</b> 25/11/08(土)13:45:12 No.101
<blockquote>雨なら温泉に逃げる</blockquote></td></tr></table>
</form></body></html>"
  else
    text="<!DOCTYPE html>
<html lang=\"ja\"><head><meta charset=\"$charset\">
<meta name=\"viewport\" content=\"width=device-width\">
<title>うちのねこ - 二次元裏＠ふたば</title>
<style>.thre { clear: left } .rtd { background: #f0e0d6 }</style>
</head><body>
<div class=\"thre\" data-res=\"100\">
<a href=\"/b/src/$image.jpg\" target=\"_blank\"><img src=\"thumb/${image}s.jpg\" border=\"0\" align=\"left\" width=\"250\" height=\"188\" hspace=\"20\" alt=\"12 KB\"></a>
<span class=\"csb\">無題</span>Name<span class=\"cnm\">としあき</span><span class=\"cnw\">25/11/08(土)13:43:00 IP:1.2.*(example.net)</span><span class=\"cno\">No.100</span>
<blockquote>$line<br>まだ小さい</blockquote>
<table border=\"0\"><tbody><tr><td class=\"rts\">…</td><td class=\"rtd\"><span class=\"cno\">No.101</span><blockquote>かわいい</blockquote></td></tr></tbody></table>
</div></body></html>"
  fi
  if [ "$charset" = utf-8 ]; then
    printf '%s\n' "$text" >"$scratch/pages/$name"
  else
    printf '%s\n' "$text" | iconv -f UTF-8 -t CP932 >"$scratch/pages/$name"
  fi
}
page old_sjis.htm 1718000000001 Shift_JIS old '今週末はどこの山に登る？'
page new_sjis.htm 1762577000123 Shift_JIS new '<font color="#789922">&gt;うちのねこが膝から降りない</font>'
page old_utf8.htm 1718000000777 utf-8 old 'ねこ♥と山歩き😀'
page new_utf8.html 1762577000456 utf-8 new '<span class="x">ねこ</span>が好き ♥'

# Each page saved beside itself, two of them as .mhtml.
mkdir -p "$scratch/run"
set --
for saved in old_sjis.mht new_sjis.mhtml old_utf8.mht new_utf8.MHTML; do
  case $saved in
    new_utf8.*) from=new_utf8.html ;;
    *) from=${saved%.*}.htm ;;
  esac
  set -- "$@" "$scratch/pages/$from=$scratch/run/saved_$saved"
  cp "$scratch/pages/$from" "$scratch/run/$from"
done
if ! (cd "$here" && timeout 120 node save_mhtml.js "$scratch/profile" "$@") >"$scratch/node.log" 2>&1; then
  cat "$scratch/node.log"
  echo "FAIL: Chromium did not save the pages"
  exit 1
fi

# The archives are as the browser writes them: HTML in quoted-printable with soft line breaks, the
# thumbnail in base64, a folded Content-Type.
for archive in "$scratch"/run/saved_*; do
  grep -q '^Content-Transfer-Encoding: quoted-printable' "$archive" || fail "$archive: no quoted-printable part"
  grep -q '^Content-Transfer-Encoding: base64' "$archive" || fail "$archive: no base64 part"
  grep -q "$(printf '=\r$')" "$archive" || fail "$archive: no soft line break"
  grep -q "$(printf '^\tboundary=')" "$archive" || fail "$archive: no folded header"
done

(cd "$scratch/run" && printf 'y\n\n' | $launcher "$morivane" >"$scratch/out" 2>&1) || {
  cat "$scratch/out"
  fail "morivane did not finish"
}
grep -qF "$(sjis '　8個のhtmファイルを処理しました。')" "$scratch/out" || fail "not 8 pages processed"

# Each archive's row, its links renamed to its page, is its page's row byte for byte.
for saved in old_sjis.mht new_sjis.mhtml old_utf8.mht new_utf8.MHTML; do
  case $saved in
    new_utf8.*) from=new_utf8.html ;;
    *) from=${saved%.*}.htm ;;
  esac
  base=${from%.*}
  [ -f "$scratch/run/$base.txt" ] || { fail "no row for $from"; continue; }
  [ -f "$scratch/run/saved_${saved%.*}.txt" ] || { fail "no row for saved_$saved"; continue; }
  # The page's own row found its image and first line: otherwise the comparison shows nothing.
  image=$(grep -o '[0-9]\{13\}c\.jpg' "$scratch/run/$base.txt" || true)
  [ -n "$image" ] || fail "$from: no image name in its row"
  grep -qx "$from,1,1$(printf '\r')" "$scratch/run/log.csv" || fail "$from: not recognised in the log"
  sed "s|\./htm/saved_$saved\"|./htm/$from\"|g" "$scratch/run/saved_${saved%.*}.txt" >"$scratch/renamed"
  cmp -s "$scratch/renamed" "$scratch/run/$base.txt" || {
    fail "saved_$saved: its row is not its page's"
    iconv -f CP932 -t UTF-8 "$scratch/run/$base.txt" || true
    iconv -f CP932 -t UTF-8 "$scratch/run/saved_${saved%.*}.txt" || true
  }
  grep -qx "saved_$saved,1,1$(printf '\r')" "$scratch/run/log.csv" || fail "saved_$saved: its record is not its page's"
  grep -qF "./htm/saved_$saved\"" "$scratch/run/saved_${saved%.*}.txt" || fail "saved_$saved: its row does not link it"
done
[ "$status" -eq 0 ] && echo "every archive gives its page's row and record"
exit "$status"
