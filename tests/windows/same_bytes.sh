#!/bin/sh
# The Linux build and the .exe under Wine must write the same bytes for the same folder: two copies
# of one folder of pages, with Japanese names, names with characters Shift-JIS lacks and characters
# whose code page 932 forms differ between conversion tables, ".html" names, a UTF-8 page and a
# taken row name, are converted one by each, and the two folders must then be identical, down to
# what each printed.
#   same_bytes.sh NATIVE_PROGRAM WINDOWS_EXE WINE_LAUNCHER
set -eu
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
native=$(absolute "$1") exe=$(absolute "$2") wine=$(absolute "$3")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-same-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
pages="$scratch/pages"
mkdir "$pages"

n=0
for name in "週末の山歩き - 二次元裏＠ふたば.html" "うちのねこ.htm" "ソース.htm" "a♥b.htm" "😀.htm" \
  "café.HTML" "한국어.htm" "〜と～.htm" "∮≒∵￢＼∥―ⅰ纊￤№①㈱.htm" "¥100.htm" "Q&A #1 100%.htm" \
  "foo.htm" "FOO.html"; do
  n=$((n + 1))
  printf '<a href="src/17180000%05d.jpg">x</a><blockquote>%s行目<br>' "$n" "$n" |
    iconv -f UTF-8 -t CP932 >"$pages/$name"
done
printf '\357\273\277<blockquote>日本語😀é 〜～∥ \343\201A<br>' >"$pages/utf8.htm"
printf 'taken' >"$pages/foo.txt"
page_count=$((n + 1))

mkdir "$scratch/native" "$scratch/windows"
cp -a "$pages/." "$scratch/native/"
cp -a "$pages/." "$scratch/windows/"
(cd "$scratch/native" && printf 'y\n\n' | "$native" >"$scratch/native.out" 2>&1)
(cd "$scratch/windows" && printf 'y\n\n' | "$wine" "$exe" >"$scratch/windows.out" 2>&1)

status=0
rows=$(find "$scratch/native" -name '*.txt' ! -name foo.txt | wc -l)
[ "$rows" -eq "$page_count" ] || { echo "native: $rows row files for $page_count pages"; status=1; }
[ -s "$scratch/native/log.csv" ] || { echo "native: no log"; status=1; }
diff -r "$scratch/native" "$scratch/windows" || { echo "the two builds wrote different files"; status=1; }
cmp "$scratch/native.out" "$scratch/windows.out" || { echo "the two builds printed differently"; status=1; }
exit $status
