#!/bin/sh
# The links of a Shift-JIS catalogue must open their pages in a real browser, whatever script the
# page names are written in. Runs the program on pages named in Japanese, Hangul, emoji, accented
# Latin, with characters that URLs reserve and with bytes that are not UTF-8, puts the rows it
# writes into a Shift-JIS catalogue beside htm/, lets headless Chromium resolve every link, and
# checks that each resolved file:// URL names a page that exists (and every page is reached), and
# that the link texts read back as the pages' first lines.
#   links_resolve.sh PROGRAM
# Exits 77 (skipped) when no Chromium is on PATH.
set -eu
program=$1
case $program in /*) ;; *) program=$(pwd)/$program ;; esac

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no chromium or chromium-browser on PATH: skipping the browser check"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/morivane-links-XXXXXX")
profile=$(mktemp -d "${TMPDIR:-/tmp}/morivane-profile-XXXXXX")
trap 'rm -rf "$work" "$profile"' EXIT
work=$(cd "$work" && pwd -P)
mkdir "$work/htm"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# page NAME DIGIT FIRST_LINE_BYTES: a saved thread page whose image is src/171800000000DIGIT.jpg.
page() {
  printf '<a href="src/171800000000%s.jpg">x</a><blockquote>%s<br>' "$2" "$3" >"$work/htm/$1"
}
japanese='週末の山歩き - 二次元裏＠ふたば.html'
sjis_name=$(printf '\203\134\201\133\203X.htm') # the Shift-JIS bytes of ソース, not UTF-8
# 山歩き紅葉 in Shift-JIS bytes: the page has no charset mark, so it is read as Shift-JIS.
page "$japanese" 1 "$(printf '\216\122\225\340\202\253\215\147\227\164')"
page 'うちのねこ.htm' 2 'first line'
page 'a♥b.htm' 3 'heart'
page '😀.htm' 4 'smile'
page 'café.HTML' 5 'coffee'
page '한국어.htm' 6 'hangul'
page '100% #1.htm' 7 'percent and hash'
page "$sjis_name" 8 'source'
printf '\357\273\277<blockquote>日本語😀é<br>' >"$work/htm/utf8.htm"
pages=9

cd "$work/htm"
if printf 'y\n\n' | "$program" >/dev/null; then :; else
  echo "FAIL: the program exited with status $?"
  exit 1
fi
for name in *.htm *.html *.HTML; do
  [ -f "$name" ] || continue
  [ -f "${name%.*}.txt" ] || fail "no row file ${name%.*}.txt for $name"
done
[ "$status" -eq 0 ] || exit 1

cd "$work"
{
  printf '<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">'
  printf '</head><body><table>\n'
  cat htm/*.txt
  printf '</table>\n<pre id="out"></pre>\n'
  cat <<'EOF'
<script>
window.addEventListener("load", function () {
  var lines = ["BEGIN-LINKS"];
  var links = document.getElementsByTagName("a");
  for (var i = 0; i < links.length; i++) lines.push(links[i].href + "\t" + links[i].textContent);
  lines.push("END-LINKS");
  document.getElementById("out").textContent = "\n" + lines.join("\n") + "\n";
});
</script>
</body></html>
EOF
} >catalogue.htm

sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox
# shellcheck disable=SC2086 # $sandbox is one flag or none
if ! timeout 60 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --allow-file-access-from-files $sandbox \
  --dump-dom "file://$work/catalogue.htm" >dom.html 2>browser.log; then
  echo "FAIL: $browser did not dump the catalogue:"
  cat browser.log
  exit 1
fi
# The dump is UTF-8 with &, < and > escaped in text.
sed -n '/^BEGIN-LINKS$/,/^END-LINKS$/p' dom.html | sed '1d;$d' |
  sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&amp;/\&/g' >links.tsv
if [ ! -s links.tsv ]; then
  echo "FAIL: no links in the dumped catalogue:"
  cat dom.html browser.log
  exit 1
fi

# decode PATH: the bytes of a percent-encoded URL path.
decode() {
  printf '%b' "$(printf '%s' "$1" | LC_ALL=C awk '{
    out = ""
    for (i = 1; i <= length($0); i++) {
      c = substr($0, i, 1)
      h = toupper(substr($0, i + 1, 2))
      if (c == "%" && h ~ /^[0-9A-F][0-9A-F]$/) {
        out = out sprintf("\\0%03o", index("0123456789ABCDEF", substr(h, 1, 1)) * 16 \
          + index("0123456789ABCDEF", substr(h, 2, 1)) - 17)
        i += 2
      } else if (c == "\\") out = out "\\\\"
      else out = out c
    }
    printf "%s", out
  }')"
}

: >reached
hrefs=0
tab=$(printf '\t')
while IFS="$tab" read -r href text; do
  case $href in
    file://*) ;;
    *)
      fail "the link $href (text \"$text\") is not a file:// URL"
      continue
      ;;
  esac
  hrefs=$((hrefs + 1))
  # A fragment or a query does not name the file: only the path does.
  path=${href#file://}
  path=$(decode "${path%%[#?]*}")
  if [ "${path%/*}" != "$work/htm" ] || [ ! -f "$path" ]; then
    fail "the link $href (text \"$text\") names no page in htm/"
  else
    printf '%s\t%s\n' "${path##*/}" "$text" >>reached
  fi
done <links.tsv
[ "$hrefs" -ge $((2 * pages)) ] ||
  fail "found $hrefs links in the catalogue, fewer than two for each of the $pages pages"

# texts_of NAME: the texts of the links that reached htm/NAME, one a line (the image's is empty).
texts_of() {
  NAME=$1 LC_ALL=C awk -F '\t' '$1 == ENVIRON["NAME"] { print $2 }' "$work/reached"
}
cd htm
for name in *.htm *.html *.HTML; do
  [ -f "$name" ] || continue
  count=$(texts_of "$name" | wc -l)
  [ "$count" -ge 2 ] || fail "$count links reach the page $name, not two"
done
cd ..

# expect_text NAME TEXT: the link to htm/NAME that has a text has TEXT.
expect_text() {
  text=$(texts_of "$1" | grep -v '^$' || true)
  [ "$text" = "$2" ] || fail "the link text of $1 is \"$text\", not \"$2\""
}
expect_text utf8.htm '日本語😀é'
expect_text "$japanese" '山歩き紅葉'
expect_text 'うちのねこ.htm' 'first line'
expect_text "$sjis_name" 'source'
expect_text '100% #1.htm' 'percent and hash'

if [ "$status" -eq 0 ]; then
  echo "all $hrefs links of the Shift-JIS catalogue open one of the $pages pages in $browser"
else
  echo "links as the browser resolved them:"
  cat links.tsv
fi
exit "$status"
