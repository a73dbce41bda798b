#!/bin/sh
# The catalogue page as a user comes back to it (catalogue_return.js says what is checked), in
# headless Chromium driven by puppeteer-core from tests/mhtml (scripts/install-deps installs it):
# Back, reloads and the file opened again, the sizes, the boards, read and new marks over re-runs
# of morivane-catalogue, hidden words and dark mode.
#   catalogue_return.sh MORIVANE_CATALOGUE [LAUNCHER]
# LAUNCHER runs the program (scripts/wine for the .exe). Exits 77 (skipped) without Chromium, node,
# puppeteer-core or ImageMagick.
set -eu
catalogue=$1 launcher=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
catalogue=$(absolute "$catalogue")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")
browser=$(command -v chromium || command -v chromium-browser || true)
magick=$(command -v convert-im6.q16 || command -v magick || true)
if [ -z "$browser" ] || ! command -v node >/dev/null || [ -z "$magick" ] ||
  [ ! -d "$here/../mhtml/node_modules/puppeteer-core" ]; then
  echo "no chromium, node, puppeteer-core or ImageMagick: skipping the browser check"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/morivane-return-XXXXXX")
trap 'rm -rf "$work"' EXIT
CHROMIUM=$browser MAGICK=$magick node "$here/catalogue_return.js" "$work" "$catalogue" $launcher
