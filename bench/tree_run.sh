#!/bin/sh
# The folder benchmark: morivane-catalogue from start to exit on a kit of N pages in N / 10
# folders below htm/ (make_corpus tree: half of the folders a board's ten threads with their
# thumbnails in thumb/, half a thread's ten saves with its thumbnail in thumbs/), beside the plain
# baseline of the same work in the same hyperfine rounds: find of the pages, cat of them (which the
# program reads whole for each entry) and cp -n of every thumbnail into cat/ (which the program
# copies, one a thread). Every run gets a fresh copy of the kit (hard links), made by hyperfine's
# --prepare outside the timing. The goal is 1.5 times the baseline at the most.
#   bench/tree_run.sh [-r RUNS] [-b BUILD_DIR] [N ...]
# Defaults: 5 runs, build/native, N = 50000. The kits go to build/bench/tree (about 150 MB for
# 50,000); MORIVANE_BENCH_DIR puts them elsewhere. Prints each median, the ratio and the time per
# 1,000 pages, and writes them to build/bench/tree/result-N.txt.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build/native"
while getopts r:b: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) echo "usage: bench/tree_run.sh [-r RUNS] [-b BUILD_DIR] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 50000
command -v hyperfine >/dev/null || { echo "tree_run.sh: hyperfine is missing" >&2; exit 1; }
cmake --build "$build" --target morivane-catalogue make_corpus >/dev/null
bench_dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/tree
mkdir -p "$bench_dir"

for n in "$@"; do
  kit="$bench_dir/kit-$n"
  if [ ! -f "$kit.ready" ]; then
    echo "generating a kit of $n pages in $((n / 10)) folders in $kit" >&2
    rm -rf "$kit"
    mkdir -p "$kit/htm" "$kit/cat"
    "$build/bench/make_corpus" "$kit/htm" tree "$n"
    touch "$kit.ready"
  fi
  work="$bench_dir/work"
  program="cd $work && echo | $build/morivane-catalogue >/dev/null"
  baseline="cd $work && find htm -type f \\( -name '*.htm' -o -name '*.html' \\) -print0 | \
xargs -0 cat >/dev/null && find htm -name '*s.jpg' -print0 | xargs -0 cp -n -t cat/"
  csv="$bench_dir/tree-$n.csv"
  hyperfine -N --style basic -r "$runs" -w 1 --prepare "sh -c 'rm -rf $work && cp -al $kit $work'" \
    --export-csv "$csv" -n program "sh -c '$program'" -n baseline "sh -c \"$baseline\"" \
    >/dev/null
  awk -F, -v n="$n" '
    NR > 1 { median[$1] = $4 }
    END {
      printf "%6d pages in %d folders: program %.3f s, baseline %.3f s, %.2fx (goal 1.5x); %.1f ms per 1,000 pages\n",
        n, n / 10, median["program"], median["baseline"], median["program"] / median["baseline"],
        median["program"] * 1000000 / n
    }' "$csv" | tee "$bench_dir/result-$n.txt"
  rm -rf "$work"
done
