#!/bin/sh
# The whole-run benchmark: times the tool from start to exit on N pages, answers piped, in a fresh
# copy of the corpus for every run, beside two baselines on the same pages: reading them once (cat
# of all of them to /dev/null) and the floor program (bench/floor.cc: exactly the tool's file work,
# nothing else). Then the peak memory of one more run with /usr/bin/time -v, and the system calls
# per page of one run under strace -c -f.
#   bench/run_whole.sh [-r RUNS] [-b BUILD_DIR] [-p PROGRAM] [-o OTHER] [-k KINDS] [-c] [N ...]
# Defaults: 5 runs, build/native (built first, for the program, the corpus generator, the floor
# and the eviction helper), the program built there, kinds "plain threads tiny", N = 1000 10000
# 50000; -p times another build of the tool, such as an older one, on the same corpus; -o times
# another build beside the program in the same hyperfine run, so that both meet the same load on
# a shared machine (its time and ratio to cat are the last two columns). -c runs
# cold: every page of the corpus is dropped from the page cache (bench/evict.cc, posix_fadvise
# DONTNEED) before every run of each command, as a folder saved over months is read. Kinds:
# thread pages, anchor-free pages and 200-byte thread pages. The corpus is generated once into
# build/bench/corpus (about 2.6 GB of pages per large kind for 50,000) and the runs' copies go to
# build/bench/work; set MORIVANE_BENCH_DIR to put both elsewhere (the same file system: the
# copies are hard links, so the pages are the same files, warm or cold, and a copy of 50,000 pages
# takes a second). Needs hyperfine and GNU time; strace if present.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

runs=5
build="$top/build/native"
program=""
other=""
kinds="plain threads tiny"
cold=false
while getopts r:b:p:o:k:c option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    p) program=$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG") ;;
    o) other=$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG") ;;
    k) kinds=$OPTARG ;;
    c) cold=true ;;
    *) echo "usage: bench/run_whole.sh [-r RUNS] [-b BUILD_DIR] [-p PROGRAM] [-o OTHER] [-k KINDS] [-c] [N ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 1000 10000 50000

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run_whole.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

cmake --build "$build" --target morivane make_corpus floor evict >/dev/null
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

# hyperfine over the tool, the commands given (right after it) and both baselines; the variables
# are those of the kind and N being timed.
time_commands() {
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
    --prepare "$fresh && $evict" \
    -n tool "cd '$run' && printf 'y\n\n' | '$program' >/dev/null" "$@" \
    -n cat "cd '$src' && cat -- *.htm >/dev/null" \
    -n floor "cd '$run' && '$build/bench/floor'" >/dev/null
}

mode=warm
$cold && mode=cold
report="$bench_dir/whole-run-$mode.txt"
: >"$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }

say "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), kernel $(uname -r), $(df -T "$bench_dir" | awk 'NR == 2 { print $2 }')"
say "program: $program ($runs runs each, median, $mode; tool time is after subtracting the 3 s pause)"
[ -z "$other" ] || say "other: $other, timed in the same hyperfine run"
say ""
header=$(printf '%-8s %7s %10s %10s %10s %8s %8s %9s %9s %9s' kind N tool-3s cat floor /cat /floor peak-MiB largest calls/page+futex)
[ -z "$other" ] || header="$header $(printf '%10s %8s' other-3s /cat)"
say "$header"

for kind in $kinds; do
  prepare_corpus "$kind" "$@"
  previous_n=""
  previous_time=""
  for n in "$@"; do
    src="$corpus/$kind-$n"
    run="$work/run"
    csv="$bench_dir/$kind-$n.csv"
    fresh="rm -rf '$run' && cp -al '$src' '$run'"
    evict=":"
    $cold && evict="(cd '$src' && ls | xargs '$build/bench/evict')"
    if [ -n "$other" ]; then
      time_commands -n other "cd '$run' && printf 'y\n\n' | '$other' >/dev/null"
    else
      time_commands
    fi
    sh -c "$fresh"
    peak_kib=$(cd "$run" && printf 'y\n\n' | /usr/bin/time -v "$program" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
    calls="-"
    if command -v strace >/dev/null; then
      sh -c "$fresh"
      # Less the threads' own waits and wake-ups (futex), which are not file work.
      calls=$(cd "$run" && printf 'y\n\n' | strace -f -c -o "$bench_dir/strace.txt" "$program" >/dev/null &&
        awk -v n="$n" '$NF == "total" { t = $4 } $NF == "futex" { f = $4 }
          END { printf "%.1f+%.1f", (t - f) / n, f / n }' "$bench_dir/strace.txt")
    fi
    rm -rf "$run"
    largest=$(find "$src/" -name '*.htm' -printf '%s\n' | sort -n | tail -n 1)
    tool=$(median_of "$csv" tool)
    cat_time=$(median_of "$csv" cat)
    floor_time=$(median_of "$csv" floor)
    line=$(awk -v t="$tool" -v c="$cat_time" -v f="$floor_time" -v p="$peak_kib" -v l="$largest" \
      -v k="$kind" -v n="$n" -v s="$calls" 'BEGIN {
        printf "%-8s %7d %9.3fs %9.3fs %9.3fs %7.2fx %7.2fx %9.1f %8.2fM %s",
        k, n, t - 3, c, f, (t - 3) / c, (t - 3) / f, p / 1024, l / 1048576, s }')
    if [ -n "$other" ]; then
      line="$line $(awk -v o="$(median_of "$csv" other)" -v c="$cat_time" \
        'BEGIN { printf "%9.3fs %7.2fx", o - 3, (o - 3) / c }')"
    fi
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
