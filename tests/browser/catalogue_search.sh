#!/bin/sh
# The catalogue page's search over every post (catalogue_search.js says what is checked), in
# headless Chromium driven by puppeteer-core from tests/mhtml (scripts/install-deps installs it).
#   catalogue_search.sh MORIVANE_CATALOGUE [LAUNCHER]
# LAUNCHER runs the program (scripts/wine for the .exe). Exits 77 (skipped) without Chromium, node
# or puppeteer-core.
set -eu
catalogue=$1 launcher=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
catalogue=$(absolute "$catalogue")
[ -z "$launcher" ] || launcher=$(absolute "$launcher")
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ] || ! command -v node >/dev/null ||
  [ ! -d "$here/../mhtml/node_modules/puppeteer-core" ]; then
  echo "no chromium, node or puppeteer-core: skipping the browser check"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/morivane-search-XXXXXX")
trap 'rm -rf "$work"' EXIT
CHROMIUM=$browser node "$here/catalogue_search.js" "$work" "$catalogue" $launcher
