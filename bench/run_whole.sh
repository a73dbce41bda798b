#!/bin/sh
# The whole-run benchmark: times the tool from start to exit on N pages, answers piped, in a fresh
# copy of the corpus for every run, beside reading the same pages once (cat of all of them to
# /dev/null), and takes the peak memory of one more run with /usr/bin/time -v.
#   bench/run_whole.sh [-r RUNS] [-b BUILD_DIR] [-p PROGRAM] [N ...]
# Defaults: 5 runs, build/native (built first, for the program and the corpus generator), the
# program built there, N = 1000 10000 50000; -p times another build of the tool, such as an older
# one, on the same corpus. Each N runs twice: on thread pages and on
# anchor-free pages. The corpus is generated once into build/bench/corpus (about 2.6 GB of pages
# per kind for 50,000) and the runs' copies go to build/bench/work; set MORIVANE_BENCH_DIR to put
# both elsewhere (the same file system: the copies are hard links, so the page cache stays warm and
# a copy of 50,000 pages takes a second). Needs hyperfine and GNU time.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

runs=5
build="$top/build/native"
program=""
while getopts r:b:p: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    p) program=$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG") ;;
    *) echo "usage: bench/run_whole.sh [-r RUNS] [-b BUILD_DIR] [-p PROGRAM] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 1000 10000 50000

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run_whole.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

cmake --build "$build" --target morivane make_corpus >/dev/null
[ -n "$program" ] || program="$build/morivane"
bench_dir=${MORIVANE_BENCH_DIR:-$top/build/bench}
corpus="$bench_dir/corpus"
work="$bench_dir/work"
mkdir -p "$corpus" "$work"

largest_n=0
for n in "$@"; do [ "$n" -gt "$largest_n" ] && largest_n=$n; done

# The full corpus of each kind holds the largest N pages; a corpus of N pages is a folder of hard
# links to its first N (page i is the same whatever the count).
prepare_corpus() {
  kind=$1
  shift
  full="$corpus/$kind"
  if [ "$(cat "$full.count" 2>/dev/null || echo 0)" -lt "$largest_n" ]; then
    echo "generating $largest_n $kind pages in $full" >&2
    rm -rf "$full" "$full".count "$corpus/$kind"-*
    mkdir -p "$full"
    "$build/bench/make_corpus" "$full" "$kind" "$largest_n"
    echo "$largest_n" >"$full.count"
  fi
  for n in "$@"; do
    subset="$corpus/$kind-$n"
    [ -d "$subset" ] && continue
    mkdir -p "$subset.part"
    (cd "$full" && ls | sort | head -n "$n" | xargs ln -t "$subset.part")
    mv "$subset.part" "$subset"
  done
}

median_of() {  # the median column of hyperfine's CSV for the command named $2
  awk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

report="$bench_dir/whole-run.txt"
: >"$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }

say "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), kernel $(uname -r)"
say "program: $program ($runs runs each, median; tool time is after subtracting the 3 s pause)"
say ""
say "$(printf '%-8s %7s %10s %10s %8s %12s %12s' kind N tool-3s cat ratio peak-MiB largest-MiB)"

for kind in plain threads; do
  prepare_corpus "$kind" "$@"
  previous_n=""
  previous_time=""
  for n in "$@"; do
    src="$corpus/$kind-$n"
    run="$work/run"
    csv="$bench_dir/$kind-$n.csv"
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
      --prepare "rm -rf '$run' && cp -al '$src' '$run'" \
      -n tool "cd '$run' && printf 'y\n\n' | '$program' >/dev/null" \
      -n cat "cd '$src' && cat -- *.htm >/dev/null" >/dev/null
    rm -rf "$run"
    cp -al "$src" "$run"
    peak_kib=$(cd "$run" && printf 'y\n\n' | /usr/bin/time -v "$program" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
    rm -rf "$run"
    largest=$(find "$src/" -name '*.htm' -printf '%s\n' | sort -n | tail -n 1)
    tool=$(median_of "$csv" tool)
    cat_time=$(median_of "$csv" cat)
    line=$(awk -v t="$tool" -v c="$cat_time" -v p="$peak_kib" -v l="$largest" -v k="$kind" \
      -v n="$n" 'BEGIN { printf "%-8s %7d %9.3fs %9.3fs %7.2fx %12.1f %12.2f",
        k, n, t - 3, c, (t - 3) / c, p / 1024, l / 1048576 }')
    say "$line"
    if [ -n "$previous_n" ]; then
      say "$(awk -v a="$previous_time" -v b="$tool" -v m="$previous_n" -v n="$n" \
        'BEGIN { printf "         growth %d -> %d: %.2fx the time for %.0fx the pages", m, n,
          (b - 3) / (a - 3), n / m }')"
    fi
    previous_n=$n
    previous_time=$tool
  done
done
say ""
say "written to $report"
