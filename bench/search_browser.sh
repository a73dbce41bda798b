#!/bin/sh
# The search over every post: a kit of N thread pages of 100 posts each (make_corpus posts), in
# which one reply of one thread says a word no other post says, and a second such word in another
# thread; morivane-catalogue's time over it beside cat of its pages, a first run and a second;
# then in headless Chromium (bench/search_browser.js says how) the load event of its catalogue
# beside the same catalogue without the text, and the search for each word: first results, all
# results, a second search.
#   bench/search_browser.sh [-r RUNS] [-b BUILD_DIR] [N ...]
# Defaults: 5 runs, build/native, N = 10000. The kits go to build/bench/search (1.7 GB for 10,000
# pages); MORIVANE_BENCH_DIR puts them elsewhere. Needs Chromium, node and puppeteer-core
# (tests/mhtml, scripts/install-deps). Runs on cores 2-14, as every benchmark here.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build/native"
while getopts r:b: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) echo "usage: bench/search_browser.sh [-r RUNS] [-b BUILD_DIR] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 10000
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
[ -n "$CHROMIUM" ] || { echo "search_browser.sh: chromium is missing" >&2; exit 1; }
export CHROMIUM
cmake --build "$build" --target morivane-catalogue make_corpus >/dev/null
bench_dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/search
mkdir -p "$bench_dir"
# The median of the wall times, in seconds, of RUNS runs of a command, each after PREPARE.
timed() {
  prepare=$1
  shift
  for run in $(seq "$runs"); do
    sh -c "$prepare"
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

for n in "$@"; do
  kit="$bench_dir/kit-$n"
  if [ ! -f "$kit.ready" ]; then
    echo "generating $n pages of 100 posts in $kit" >&2
    rm -rf "$kit"
    mkdir -p "$kit/htm"
    "$build/bench/make_corpus" "$kit/htm" posts "$n"
    # The words: each in one reply of one thread, in ASCII, which the pages' prose never has.
    for word in zqxjvkw:$((n / 2)) vvqzkpj:$((n / 3)); do
      page=$(ls "$kit/htm" | sed -n "$((${word#*:} + 1))p")
      LC_ALL=C sed -i "0,/<blockquote>\(.*\)<\/blockquote><\/td>/s//<blockquote>\1 ${word%:*}<\/blockquote><\/td>/" \
        "$kit/htm/$page"
    done
    touch "$kit.ready"
  fi
  cd "$kit"
  first=$(timed "rm -rf '$kit/cat' '$kit/catalogue.htm' '$kit'/missing-thumbnails*" taskset -c 2-14 sh -c "echo | '$build/morivane-catalogue'")
  second=$(timed "rm -f '$kit'/missing-thumbnails*" taskset -c 2-14 sh -c "echo | '$build/morivane-catalogue'")
  baseline=$(timed ":" taskset -c 2-14 sh -c "cat htm/* >/dev/null")
  pages=$(du -sm htm | cut -f1)
  text=$(du -sm cat/text | cut -f1)
  echo "$n pages ($pages MB, text $text MB): morivane-catalogue first run ${first}s, second ${second}s; cat of the pages ${baseline}s: $(echo "scale=2; $first / $baseline" | bc)x and $(echo "scale=2; $second / $baseline" | bc)x"
  # The same catalogue without its text: no nonce in its policy, no cat/text.
  sed -E "s/'nonce-[0-9a-f]{32}' //" catalogue.htm >catalogue-without-text.htm
  cd "$top"
  rm -rf "$bench_dir"/profile-*
  taskset -c 2-14 node "$top/bench/search_browser.js" "$bench_dir" "$kit" "$runs"
  rm -rf "$bench_dir"/profile-*
done
