#!/bin/sh
# Installs the native build into a scratch prefix and checks what lands there: the two programs,
# the same files as the ones built, their English and Japanese manual pages, each of which must
# render with groff's man macros and every warning on without a single warning (the Japanese ones
# also at several widths, no line ending in an opening bracket), and the catalogue kit under
# share/morivane/, which must then make a working catalogue with the installed programs
# (tests/browser/catalogue_in_browser.sh).
#   check_install.sh CMAKE BUILD_DIR BUILT_PROGRAM BUILT_CATALOGUE_PROGRAM
set -eu
cmake=$1 build=$2 program=$3 catalogue=$4
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/morivane-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "$*"; status=1; }

"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || {
  cat "$prefix/install.log"
  exit 1
}
[ -x "$prefix/bin/morivane" ] || fail "no executable bin/morivane"
cmp -s "$prefix/bin/morivane" "$program" || fail "bin/morivane is not the program built"
[ -x "$prefix/bin/morivane-catalogue" ] || fail "no executable bin/morivane-catalogue"
cmp -s "$prefix/bin/morivane-catalogue" "$catalogue" ||
  fail "bin/morivane-catalogue is not the program built"

# render PAGE GROFF_OPTIONS...: renders the page, fails on any warning or an empty rendering.
render() {
  page=$1
  shift
  if [ ! -f "$prefix/$page" ]; then
    fail "no $page"
    return
  fi
  groff -man -ww "$@" "$prefix/$page" >"$prefix/out" 2>"$prefix/err" || fail "groff $* failed on $page"
  [ ! -s "$prefix/err" ] || fail "groff $* warns on $page: $(cat "$prefix/err")"
  title=$(basename "$page" .1 | tr a-z A-Z)
  grep -q "$title(1)" "$prefix/out" || fail "groff $* rendered no page from $page"
}
# kinsoku PAGE: the Japanese page, filled to the line lengths man gives a terminal 60 to 120
# columns wide, ends no line in an opening bracket (and renders within a minute at each).
kinsoku() {
  page=$1
  for columns in 60 70 80 100 120; do
    length=$((columns - 2))n
    # groff's steps one by one, troff under timeout itself: a troff that loops on a line it cannot
    # break is stopped, and its status seen.
    if ! preconv "$prefix/$page" >"$prefix/in" ||
      ! timeout 60 troff -man -Tutf8 -rLL=$length -rLT=$length "$prefix/in" >"$prefix/troff" 2>/dev/null ||
      ! grotty -c "$prefix/troff" >"$prefix/out" 2>/dev/null; then
      fail "groff did not render $page at $columns columns"
      continue
    fi
    ends=$(grep -c '[「（『【]$' "$prefix/out" || true)
    [ "$ends" -eq 0 ] || fail "$page has $ends line(s) ending in an opening bracket at $columns columns"
  done
}
for name in morivane morivane-catalogue; do
  render share/man/man1/$name.1 -Tutf8
  render share/man/man1/$name.1 -Tascii
  # The Japanese page says it is UTF-8 in its first line, for groff -k (preconv) and man.
  render share/man/ja/man1/$name.1 -k -Tutf8
  kinsoku share/man/ja/man1/$name.1
  LC_ALL=C grep -q '[^ -~]' "$prefix/share/man/man1/$name.1" && fail "the English $name.1 is not plain ASCII"
  head -n 1 "$prefix/share/man/ja/man1/$name.1" | grep -q 'coding: UTF-8' ||
    fail "the Japanese $name.1 has no coding line"
done

# The kit, copied where the pages are to live, as the manual page tells.
kit=$prefix/share/morivane/catalogue
[ -f "$kit/head.htm" ] && [ -f "$kit/tail.htm" ] && [ -d "$kit/htm" ] && [ -d "$kit/cat" ] ||
  fail "no kit (head.htm, tail.htm, htm/, cat/) under share/morivane/catalogue"
cp -R "$kit" "$prefix/my-catalogue"
sh "$here/../browser/catalogue_in_browser.sh" "$prefix/my-catalogue" "$prefix/bin/morivane" \
  "$prefix/bin/morivane-catalogue" || fail "the installed kit's catalogue"

[ "$status" -eq 0 ] && echo "installed both programs, four manual pages that render without warnings, and a working kit"
exit "$status"
