#!/bin/sh
# The catalogue page in headless Chromium: the load event, first paint, the first entries drawn,
# filtering, sorting and turning the page of pages of N entries, beside the same entries made the
# old way and the kit's page without its script (bench/catalogue_browser.js says how). Node.js
# drives Chromium through its DevTools protocol; no npm package is needed.
#   bench/catalogue_browser.sh [-r RUNS] [N ...]
# Defaults: 5 runs, N = 1000 10000 50000. The pages go to build/bench/catalogue-browser
# (MORIVANE_BENCH_DIR puts them elsewhere). Runs on cores 2-14, as every benchmark here.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
while getopts r: option; do
  case $option in
    r) runs=$OPTARG ;;
    *) echo "usage: bench/catalogue_browser.sh [-r RUNS] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 1000 10000 50000
command -v node >/dev/null || { echo "catalogue_browser.sh: node is missing" >&2; exit 1; }
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
[ -n "$CHROMIUM" ] || { echo "catalogue_browser.sh: chromium is missing" >&2; exit 1; }
export CHROMIUM
magick=$(command -v convert-im6.q16 || command -v magick || true)
[ -n "$magick" ] || { echo "catalogue_browser.sh: ImageMagick is missing" >&2; exit 1; }
work=${MORIVANE_BENCH_DIR:-$top/build/bench}/catalogue-browser
mkdir -p "$work"
# One board-sized thumbnail; every entry's cat/ file is a hard link of it.
[ -f "$work/thumbnail.jpg" ] ||
  "$magick" -size 250x188 gradient:'#7fbfe9'-'#4f8050' -quality 85 "$work/thumbnail.jpg"
rm -rf "$work"/profile-*
taskset -c 2-14 node "$top/bench/catalogue_browser.js" "$work" "$runs" "$@"
rm -rf "$work"/profile-*
