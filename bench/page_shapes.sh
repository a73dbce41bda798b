#!/bin/sh
# Pages shaped to make a scan go over its bytes again and again: morivane-catalogue on one such
# page, timed from start to exit against cat of the same page, for each shape in turn. A scan that
# is linear in the bytes it reads keeps the ratio near the plain page's; one that looks back, or
# ahead by a fixed window from every tag start, grows with the page.
#   bench/page_shapes.sh [-r RUNS] [-b BUILD_DIR] [-s MIB]
# Defaults: 3 runs, build/native, 16 MiB pages (the longest the catalogue reads whole). The pages
# go to build/bench/shapes (MORIVANE_BENCH_DIR puts them elsewhere).
#   plain     a thread page of that size: the ratio every shape is compared with
#   comments  "<!--" again and again, closed once at the end
#   links     "<a " again and again
#   link_tags "<link " again and again
#   quotes    '<a href="' again and again, no quote ever closed
#   url_lines "url:" lines in one comment, none at a line's start
#   inputs    "<input " again and again, before any comment
#   numbers   "No." and a digit again and again, before any comment
#   expiry    after a comment, the expiry note's words (頃消えます, Shift-JIS) again and again
#             after one unclosed "<span class=cntd"
#   limits    after a comment, "上限" (Shift-JIS) again and again
#   tables    "<table " again and again between two comments
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=3
build="$top/build/native"
mib=16
while getopts r:b:s: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    s) mib=$OPTARG ;;
    *) echo "usage: bench/page_shapes.sh [-r RUNS] [-b BUILD_DIR] [-s MIB]" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "page_shapes.sh: hyperfine is missing" >&2; exit 1; }
cmake --build "$build" --target morivane-catalogue >/dev/null
bench_dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/shapes
rm -rf "$bench_dir"
mkdir -p "$bench_dir"
bytes=$((mib * 1024 * 1024))

# repeat PIECE: PIECE over and over, `bytes` bytes of it, on standard output.
repeat() {
  yes "$1" | tr -d '\n' | head -c "$bytes"
}

# Shift-JIS: 頃消えます, 上限.
expires_at=$(printf '\215\240\217\301\202\246\202\334\202\267')
limit=$(printf '\217\343\214\300')

for shape in plain comments links link_tags quotes url_lines inputs numbers expiry limits tables; do
  kit="$bench_dir/$shape"
  mkdir -p "$kit/htm"
  page="$kit/htm/page.htm"
  case $shape in
    plain)
      {
        printf '<html><body><a href="src/1718000000001.jpg"><img src="t.jpg"></a>'
        printf '<blockquote>first line<br>rest</blockquote>'
        repeat '<table><tr><td>reply</td><td><blockquote>a reply to it</blockquote></td></tr></table>'
      } | head -c "$bytes" >"$page"
      ;;
    comments) { repeat '<!--'; printf -- '-->'; } >"$page" ;;
    links) repeat '<a ' >"$page" ;;
    link_tags) repeat '<link ' >"$page" ;;
    quotes) repeat '<a href="' >"$page" ;;
    url_lines) { printf '<!--'; repeat ' x url: http://a.example/b/res/1.htm'; printf -- '-->'; } >"$page" ;;
    inputs) repeat '<input ' >"$page" ;;
    numbers) repeat 'No.1 ' >"$page" ;;
    expiry)
      { printf '<blockquote>x</blockquote><span class=cntd'; repeat "$expires_at"; } |
        head -c "$bytes" >"$page"
      ;;
    limits) { printf '<blockquote>x</blockquote>'; repeat "$limit"; } | head -c "$bytes" >"$page" ;;
    tables)
      { printf '<blockquote>x</blockquote>'; repeat '<table '; } | head -c $((bytes - 12)) >"$page"
      printf '<blockquote>' >>"$page"
      ;;
  esac
  work="$bench_dir/work"
  csv="$bench_dir/$shape.csv"
  hyperfine -N --style basic -r "$runs" -w 1 --prepare "sh -c 'rm -rf $work && cp -al $kit $work'" \
    --export-csv "$csv" -n program "sh -c 'cd $work && echo | $build/morivane-catalogue >/dev/null'" \
    -n baseline "sh -c 'cat $page >/dev/null'" >/dev/null
  awk -F, -v shape="$shape" -v mib="$mib" '
    NR > 1 { median[$1] = $4 }
    END {
      printf "%-9s %3d MiB: program %.3f s, cat %.4f s, %.1fx\n", shape, mib, median["program"],
        median["baseline"], median["program"] / median["baseline"]
    }' "$csv"
done
rm -rf "$bench_dir/work"
