#!/bin/sh
# Writes a text the way Windows users' editors expect it: Shift-JIS (code page 932) with CR LF
# line ends. The sources stay UTF-8 with LF in the repository.
#   windows-text.sh IN OUT
set -eu
iconv -f UTF-8 -t CP932 "$1" >"$2.tmp"
LC_ALL=C sed -i 's/\r$//; s/$/\r/' "$2.tmp"
mv "$2.tmp" "$2"
