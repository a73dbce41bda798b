#!/bin/sh
# Packs the release zip with CPack into a scratch folder, unpacks it and checks what a Windows user
# gets: one folder morivane-<version>/ with the .exe (still standalone, with its resources after
# stripping), readme.txt and LICENSE.txt as Windows texts (Shift-JIS, CR LF on every line), the
# readme naming the version, and the catalogue skeleton. Then it walks through the catalogue as
# the readme tells: the sample pages go into catalogue/htm/, the .exe runs there under Wine, and
# make-catalogue.bat must join head.htm, every row file and tail.htm into catalogue.htm.
#   check_zip.sh CPACK CPACK_CONFIG VERSION SOURCE_DIR
set -eu
cpack=$1 config=$2 version=$3 source=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-zip-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "$*"; status=1; }

"$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
zip="$scratch/out/morivane-$version.zip"
[ -f "$zip" ] || { echo "no $zip"; ls "$scratch/out"; exit 1; }
mkdir "$scratch/unpacked"
unzip -q "$zip" -d "$scratch/unpacked"

top=$(ls -A "$scratch/unpacked")
[ "$top" = "morivane-$version" ] && [ -d "$scratch/unpacked/$top" ] ||
  { echo "expected the one folder morivane-$version/ in the zip, found: $top"; exit 1; }
dir="$scratch/unpacked/$top"

[ "$(head -c 2 "$dir/morivane.exe" 2>/dev/null)" = MZ ] || fail "no morivane.exe in the folder"
sh "$source/tests/windows/check_exe.sh" "$dir/morivane.exe" >/dev/null || fail "the zip's morivane.exe:" \
  "$(sh "$source/tests/windows/check_exe.sh" "$dir/morivane.exe")"

# A Windows text: decodes as code page 932, and every line, the last included, ends in CR LF.
check_windows_text() {
  file=$dir/$1
  if [ ! -f "$file" ]; then
    fail "no $1 in the zip"
    return
  fi
  iconv -f CP932 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$1 is not valid Shift-JIS (CP932)"
  bare=$(LC_ALL=C awk 'substr($0, length($0)) != "\r" { n++ } END { print n + 0 }' "$file")
  [ "$bare" -eq 0 ] || fail "$1 has $bare line(s) without CR LF"
  [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end in a line end"
}
for text in readme.txt LICENSE.txt catalogue/head.htm catalogue/tail.htm catalogue/make-catalogue.bat; do
  check_windows_text "$text"
done

readme=$(iconv -f CP932 -t UTF-8 "$dir/readme.txt" 2>/dev/null || true)
echo "$readme" | grep -q "^【バージョン】$version" || fail "readme.txt does not name the version $version"
echo "$readme" | grep -q '^【名称】　　　Morivane' || fail "readme.txt does not start with its fields"
grep -q 'Copyright (c) 2026 the Morivane authors' "$dir/LICENSE.txt" || fail "LICENSE.txt lacks the copyright line"
grep -q -i '<meta charset="Shift_JIS">' "$dir/catalogue/head.htm" || fail "head.htm does not declare Shift_JIS"
[ -d "$dir/catalogue/htm" ] && [ -d "$dir/catalogue/cat" ] || fail "the catalogue has no htm/ and cat/ folders"

# The catalogue, made as the readme describes. (Wine's findstr matches every file, so the .bat's
# filter that leaves out text files other than rows cannot be checked here; the joining can.)
catalogue=$dir/catalogue
cp "$source"/examples/*.htm "$dir/morivane.exe" "$catalogue/htm/"
(cd "$catalogue/htm" && printf 'y\n\n' | "$source/scripts/wine" morivane.exe >/dev/null 2>&1) ||
  fail "morivane.exe from the zip failed on the sample pages"
rows=$(ls "$catalogue"/htm/*.txt)
[ -n "$rows" ] || fail "morivane.exe wrote no row files"
(cd "$catalogue" && echo | "$source/scripts/wine" cmd /c make-catalogue.bat >/dev/null 2>&1) ||
  fail "make-catalogue.bat failed"
if [ -f "$catalogue/catalogue.htm" ]; then
  expected=$(cat "$catalogue/head.htm" $rows "$catalogue/tail.htm" | wc -c)
  [ "$(wc -c <"$catalogue/catalogue.htm")" -eq "$expected" ] ||
    fail "catalogue.htm is not head.htm, the $(echo "$rows" | wc -l) row files and tail.htm"
  head -c "$(wc -c <"$catalogue/head.htm")" "$catalogue/catalogue.htm" | cmp -s - "$catalogue/head.htm" ||
    fail "catalogue.htm does not start with head.htm"
  tail -c "$(wc -c <"$catalogue/tail.htm")" "$catalogue/catalogue.htm" | cmp -s - "$catalogue/tail.htm" ||
    fail "catalogue.htm does not end with tail.htm"
  for row in $rows; do
    [ "$(LC_ALL=C grep -c -F -x -f "$row" "$catalogue/catalogue.htm")" -eq 1 ] ||
      fail "catalogue.htm does not hold the row of $(basename "$row") once"
  done
else
  fail "make-catalogue.bat wrote no catalogue.htm"
fi

[ "$status" -eq 0 ] && echo "morivane-$version.zip: one folder, the .exe, Windows texts, a working catalogue kit"
exit "$status"
