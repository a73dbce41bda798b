#!/bin/sh
# Installs the native build into a scratch prefix and checks what lands there: the program, the
# same file as the one built, and the English and Japanese manual pages, each of which must
# render with groff's man macros and every warning on without a single warning.
#   check_install.sh CMAKE BUILD_DIR BUILT_PROGRAM
set -eu
cmake=$1 build=$2 program=$3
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
  grep -q 'MORIVANE(1)' "$prefix/out" || fail "groff $* rendered no page from $page"
}
render share/man/man1/morivane.1 -Tutf8
render share/man/man1/morivane.1 -Tascii
render share/man/ja/man1/morivane.1 -Kutf8 -Tutf8
LC_ALL=C grep -q '[^ -~]' "$prefix/share/man/man1/morivane.1" && fail "the English page is not plain ASCII"

[ "$status" -eq 0 ] && echo "installed bin/morivane and two manual pages that render without warnings"
exit "$status"
