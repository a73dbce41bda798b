#!/bin/sh
# Packs the release zip with CPack into a scratch folder, unpacks it and checks what a Windows user
# gets: one folder morivane-<version>/ with the .exe (still standalone, with its resources after
# stripping), readme.txt and LICENSE.txt as Windows texts (Shift-JIS, CR LF on every line), the
# readme naming the version, and the catalogue kit: htm/ with morivane.exe in it, cat/,
# morivane-catalogue.exe, head.htm and tail.htm; the guide the readme names (docs\ja\guide.md), as
# in the source, with what its links lead to in the source's docs/ beside it; and the source the
# readme names, morivane-<version>-src.zip, holding every file git tracks as the tree has it (when
# the tree is a git checkout). Then it walks through the catalogue as the readme
# tells, in the unpacked folder itself: pages saved with their _files folders into htm/,
# morivane.exe run there and morivane-catalogue.exe in the folder above, under Wine, and the
# catalogue.htm they make checked in headless Chromium (tests/browser/catalogue_in_browser.sh).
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

for exe in htm/morivane.exe morivane-catalogue.exe; do
  [ "$(head -c 2 "$dir/$exe" 2>/dev/null)" = MZ ] || fail "no $exe in the folder"
  sh "$source/tests/windows/check_exe.sh" "$dir/$exe" >/dev/null || fail "the zip's $exe:" \
    "$(sh "$source/tests/windows/check_exe.sh" "$dir/$exe")"
done
expected="LICENSE.txt cat docs head.htm htm morivane-$version-src.zip morivane-catalogue.exe readme.txt tail.htm"
[ "$(ls "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "$expected " ] ||
  fail "the kit holds $(ls "$dir" | tr '\n' ' '), not $expected"
[ "$(ls -A "$dir/htm")" = morivane.exe ] && [ -z "$(ls -A "$dir/cat")" ] ||
  fail "htm/ should hold only morivane.exe, and cat/ nothing"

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
for text in readme.txt LICENSE.txt head.htm tail.htm; do
  check_windows_text "$text"
done

readme=$(iconv -f CP932 -t UTF-8 "$dir/readme.txt" 2>/dev/null || true)
printf "%s\n" "$readme" | grep -q "^【バージョン】$version" || fail "readme.txt does not name the version $version"
printf "%s\n" "$readme" | grep -q '^【名称】　　　Morivane' || fail "readme.txt does not start with its fields"
grep -q 'Copyright (c) 2026 the Morivane authors' "$dir/LICENSE.txt" || fail "LICENSE.txt lacks the copyright line"
grep -q -i '<meta charset="Shift_JIS">' "$dir/head.htm" || fail "head.htm does not declare Shift_JIS"
cmp -s "$dir/head.htm" "$source/docs/catalogue/head.htm" && cmp -s "$dir/tail.htm" "$source/docs/catalogue/tail.htm" ||
  fail "head.htm and tail.htm are not the kit's"

# The guide, where the readme sends the reader for more, and what its links in docs/ lead to.
printf "%s\n" "$readme" | grep -q 'docs\\ja\\guide\.md' || fail "readme.txt does not name docs\\ja\\guide.md"
for doc in ja/guide.md en/guide.md catalogue.png; do
  cmp -s "$dir/docs/$doc" "$source/docs/$doc" || fail "docs/$doc in the zip is not the source's"
done
[ "$(cd "$dir/docs" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = "./catalogue.png ./en/guide.md ./ja/guide.md " ] ||
  fail "docs/ holds more than the guides and their picture"

# The source, which the readme names twice: in its fields and beside the licence.
src_zip="morivane-$version-src.zip"
[ "$(printf "%s\n" "$readme" | grep -c "$src_zip")" -ge 2 ] || fail "readme.txt does not name $src_zip"
mkdir "$scratch/source"
if unzip -q "$dir/$src_zip" -d "$scratch/source" 2>/dev/null; then
  for file in CMakeLists.txt src/catalogue/main.cc docs/ja/readme.txt.in LICENSE; do
    cmp -s "$scratch/source/$file" "$source/$file" || fail "$src_zip lacks the tree's $file"
  done
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    tracked=$(cd "$source" && git ls-files | while read -r f; do [ -e "$f" ] && echo "$f"; done | LC_ALL=C sort)
    packed=$(cd "$scratch/source" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$tracked" = "$packed" ] || fail "$src_zip does not hold exactly the files git tracks"
  fi
else
  fail "$src_zip does not unpack"
fi

# The catalogue, made as the readme describes, in the unpacked kit.
sh "$source/tests/browser/catalogue_in_browser.sh" "$dir" "$dir/htm/morivane.exe" \
  "$dir/morivane-catalogue.exe" "$source/scripts/wine" || fail "the kit's catalogue, made under Wine"

[ "$status" -eq 0 ] && echo "morivane-$version.zip: one folder, the two .exe files, Windows texts, a working catalogue kit"
exit "$status"
