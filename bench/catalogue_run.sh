#!/bin/sh
# The catalogue benchmark: times morivane-catalogue from start to exit on a kit of N pages saved
# with their thumbnails (make_corpus kit), in three passes: "pages", the pages alone, as a user
# has them after saving (every row made in memory from its page, every thumbnail copied into
# cat/); "first", with the row files morivane wrote beside them (every thumbnail copied); and
# "second", the same kit after one run (cat/ full, nothing copied). Beside each, the plain baseline
# of the same work: cat of the pages (which the program reads for each entry's facts) and of the
# row files there are (into one page), plus cp -n of the thumbnails into cat/. Every run gets a
# fresh copy of the kit (hard links: neither the program nor the baseline ever writes into an
# existing file), made by hyperfine's --prepare outside the timing.
#   bench/catalogue_run.sh [-r RUNS] [-b BUILD_DIR] [N ...]
# Defaults: 5 runs, build/native, N = 10000 50000. The kits go to build/bench/catalogue (about
# 300 MB for 50,000); MORIVANE_BENCH_DIR puts them elsewhere. Prints each run's median, its ratio
# to the baseline's and the time per 1,000 pages (linear when that stays flat as N grows).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build/native"
while getopts r:b: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) echo "usage: bench/catalogue_run.sh [-r RUNS] [-b BUILD_DIR] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 10000 50000
command -v hyperfine >/dev/null || { echo "catalogue_run.sh: hyperfine is missing" >&2; exit 1; }
cmake --build "$build" --target morivane morivane-catalogue make_corpus >/dev/null
bench_dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/catalogue
mkdir -p "$bench_dir"

for n in "$@"; do
  kit="$bench_dir/kit-$n"
  if [ ! -f "$kit.ready" ] || [ ! -d "$kit-pages" ]; then
    echo "generating a kit of $n pages in $kit" >&2
    rm -rf "$kit" "$kit-pages" "$kit-done"
    mkdir -p "$kit/htm" "$kit/cat"
    "$build/bench/make_corpus" "$kit/htm" kit "$n"
    # The pages as saved, before any row file: what the pages pass starts from.
    cp -al "$kit" "$kit-pages"
    (cd "$kit/htm" && printf 'y\n\n' | "$build/morivane" >/dev/null)
    # The same kit after one run of the program: what the second run starts from.
    cp -al "$kit" "$kit-done"
    (cd "$kit-done" && echo | "$build/morivane-catalogue" >/dev/null)
    touch "$kit.ready"
  fi
  work="$bench_dir/work"
  program="cd $work && echo | $build/morivane-catalogue >/dev/null"
  # The rows go into the page; the pages are read to the end, as the program reads them.
  baseline="cd $work && find htm -maxdepth 1 -name '*.htm' -print0 | xargs -0 cat >/dev/null && \
find htm -maxdepth 1 -name '*.txt' -print0 | xargs -0 -r cat >catalogue.htm && \
find htm -name '*s.jpg' -print0 | xargs -0 cp -n -t cat/"
  for pass in pages first second; do
    case $pass in
      pages) from=$kit-pages ;;
      first) from=$kit ;;
      second) from=$kit-done ;;
    esac
    csv="$bench_dir/$pass-$n.csv"
    hyperfine -N --style basic -r "$runs" -w 1 --prepare "sh -c 'rm -rf $work && cp -al $from $work'" \
      --export-csv "$csv" -n program "sh -c '$program'" -n baseline "sh -c \"$baseline\"" \
      >/dev/null
    awk -F, -v n="$n" -v pass="$pass" '
      NR > 1 { median[$1] = $4 }
      END {
        printf "%6d pages, %s run: program %.3f s, baseline %.3f s, %.2fx; %.1f ms per 1,000 pages\n",
          n, pass, median["program"], median["baseline"], median["program"] / median["baseline"],
          median["program"] * 1000000 / n
      }' "$csv"
  done
  rm -rf "$work"
done
