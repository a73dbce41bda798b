#!/bin/sh
# The MHTML benchmark: what a page saved as one file costs the tool beside the same page saved as
# .htm. One thread page of about 200 KB (Shift-JIS, 300 replies) is saved four ways: as page.htm;
# as an archive with its thumbnail (small.mht); with 50 MB of images after the HTML part, as a
# browser writes them (after.mht); and with those 50 MB before it (before.mht, the worst case:
# the walk must pass them to reach the page). For each: the bytes the tool read from the page
# (strace), the time of a run less its 3-second pause (hyperfine, median) and the peak memory
# (GNU time).
#
# Then folders of archives of 50 MB holding a smaller page (52 replies), its HTML part first (1,000
# of them) or last (100), each beside as many of the same page as .htm, every folder made fresh
# for every run (hard links, outside the timing). An archive's cost is the tool's time on the
# archives less its time on the .htm pages; the baseline is `head -c` of the archives up to the
# end of their HTML part's closing delimiter line, the least any reader must read, and `cat` of
# the whole archives is given beside it for the HTML last. The HTML-first folder holds 1,000
# because an archive costs there tens of microseconds, which 100 would leave within the few
# milliseconds the tool's 3-second pause moves by on a busy machine. They are timed in rounds,
# each command once in every round after one round to warm up, so that the load of a shared
# machine, which drifts over minutes, weighs on them alike; the medians are taken. With -p another
# build of the tool (such as the one before a change) is timed in the same rounds, and its peak
# memory measured too (GNU time -v).
#   bench/mhtml_run.sh [-r RUNS] [-R FOLDER_RUNS] [-b BUILD_DIR] [-p PROGRAM]
# Defaults: 5 runs of each page, 20 of each folder, build/native (built first). The pages go to
# build/bench/mhtml, or under MORIVANE_BENCH_DIR (about 220 MB: each folder's archives are links to
# one file). Needs hyperfine, GNU time, strace and Perl's MIME modules.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
folder_runs=20
build="$top/build/native"
other=""
while getopts r:R:b:p: option; do
  case $option in
    r) runs=$OPTARG ;;
    R) folder_runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    p) other=$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG") ;;
    *)
      echo "usage: bench/mhtml_run.sh [-r RUNS] [-R FOLDER_RUNS] [-b BUILD_DIR] [-p PROGRAM]" >&2
      exit 2
      ;;
  esac
done
for tool in hyperfine /usr/bin/time strace perl; do
  command -v "$tool" >/dev/null || { echo "mhtml_run.sh: $tool is missing" >&2; exit 1; }
done
cmake --build "$build" --target morivane >/dev/null
program="$build/morivane"
dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/mhtml
rm -rf "$dir"
mkdir -p "$dir/pages"

# The page, and the archives around it, QP and base64 written by Perl's MIME modules.
perl -MMIME::QuotedPrint -MMIME::Base64 -e '
  my $dir = shift;
  sub page {
    my ($replies) = @_;
    my $page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
      . "</head><body>\n<a href=\"src/1718000000001.jpg\"><img src=\"thumb/1718000000001s.jpg\"></a>\n"
      . "<blockquote>\x8d\xa1\x8fT\x96\x96\x82\xcd<br>rest</blockquote>\n";
    for my $n (1 .. $replies) {
      $page .= "<table border=0><tr><td class=rtd>No.$n \x96\xb3\x91\xe8 <blockquote>"
        . ("\x89\x4a\x82\xc8\x82\xe7\x89\xb7\x90\xf2 " x 50) . "</blockquote></td></tr></table>\n";
    }
    return $page . "</body></html>\n";
  }
  my $page = page(300);
  my $short = page(52);
  srand(1);
  my $image = join "", map { chr(int(rand(256))) } 1 .. 20000;
  my $big = join "", map { chr(int(rand(256))) } 1 .. (1 << 20);
  my $b = "----MultipartBoundary--bench----";
  my $head = "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
    . "\ttype=\"text/html\";\r\n\tboundary=\"$b\"\r\n\r\n\r\n";
  sub html_part {
    my ($b, $page) = @_;
    (my $crlf = $page) =~ s/\n/\r\n/g;
    return "--$b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      . encode_qp($crlf, "\r\n") . "\r\n";
  }
  my $html = html_part($b, $page);
  my $short_html = html_part($b, $short);
  my $part = sub {
    my ($bytes, $name) = @_;
    (my $text = encode_base64($bytes)) =~ s/\n/\r\n/g;
    return "--$b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
      . "Content-Location: $name\r\n\r\n$text";
  };
  my $images = join "", map { $part->($big, "src/$_.jpg") } 1 .. 37;  # 50 MB in base64
  my $thumb = $part->($image, "thumb/1718000000001s.jpg");
  my %files = ("page.htm" => $page,
               "small.mht" => $head . $html . $thumb . "--$b--\r\n",
               "after.mht" => $head . $html . $thumb . $images . "--$b--\r\n",
               "before.mht" => $head . $images . $html . $thumb . "--$b--\r\n",
               "short.htm" => $short,
               "first.mht" => $head . $short_html . $thumb . $images . "--$b--\r\n",
               "last.mht" => $head . $images . $short_html . $thumb . "--$b--\r\n",
               # Where the HTML part of each ends: after the delimiter line that closes it.
               "first.end" => length($head . $short_html . "--$b\r\n") . "\n",
               "last.end" => length($head . $images . $short_html . "--$b\r\n") . "\n");
  for my $name (keys %files) {
    open my $out, ">:raw", "$dir/$name" or die;
    print $out $files{$name};
    close $out;
  }
' "$dir/pages"

# run NAME: one page alone in a fresh folder, answered; prints nothing.
cat >"$dir/run.sh" <<SCRIPT
#!/bin/sh
rm -rf "$dir/work" && mkdir "$dir/work" && ln "$dir/pages/\$1" "$dir/work/\$1" &&
  cd "$dir/work" && printf 'y\n\n' | "$program" >/dev/null
SCRIPT
printf '%-12s %12s %14s %12s %12s\n' page "size (bytes)" "read (bytes)" "time (ms)" "peak (KB)"
for name in page.htm small.mht after.mht before.mht; do
  size=$(wc -c <"$dir/pages/$name")
  # The bytes of the reads on the page's descriptor: the page is the one file the tool opens for
  # reading after its listing.
  strace -f -qq -e trace=openat,read -o "$dir/strace" sh "$dir/run.sh" "$name"
  read=$(awk -v name="$name" '
    /openat\(/ && index($0, "\"" name "\"") && !/O_CREAT/ { match($0, /= [0-9]+$/); fd = substr($0, RSTART + 2) }
    fd != "" && $0 ~ ("read\\(" fd ",") { match($0, /= [0-9]+$/); if (RSTART) sum += substr($0, RSTART + 2) }
    END { print sum + 0 }' "$dir/strace")
  hyperfine -N -r "$runs" -w 1 --export-json "$dir/time.json" "sh $dir/run.sh $name" >/dev/null 2>&1
  median=$(sed -n 's/^ *"median": \([0-9.]*\),*$/\1/p' "$dir/time.json" | head -n 1)
  ms=$(awk -v t="$median" 'BEGIN { printf "%.1f", (t - 3) * 1000 }')
  peak=$(/usr/bin/time -f %M sh "$dir/run.sh" "$name" 2>&1 >/dev/null | tail -n 1)
  printf '%-12s %12s %14s %12s %12s\n' "$name" "$size" "$read" "$ms" "$peak"
done

# The folders: each a page's or an archive's links, taken by the tool in a fresh copy.
for set in htm-100 htm-1000 first last; do
  case $set in
    htm-*) from=short.htm extension=htm count=${set#htm-} ;;
    first) from=first.mht extension=mht count=1000 ;;
    last) from=last.mht extension=mht count=100 ;;
  esac
  mkdir -p "$dir/$set"
  i=10000
  while [ $i -lt $((10000 + count)) ]; do
    ln "$dir/pages/$from" "$dir/$set/p$i.$extension"
    i=$((i + 1))
  done
done

# set.sh PROGRAM: the tool in the folder made fresh for the run, answered; prints nothing.
cat >"$dir/set.sh" <<SCRIPT
#!/bin/sh
cd "$dir/work" && printf 'y\n\n' | "\$1" >/dev/null
SCRIPT
peak_of() {  # PROGRAM SET: the peak resident memory in KB of one run, from GNU time -v
  rm -rf "$dir/work" && cp -al "$dir/$2" "$dir/work"
  /usr/bin/time -v sh "$dir/set.sh" "$1" 2>&1 >/dev/null |
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}

# rounds FILE ROUNDS: times each command of FILE (lines "name<TAB>prepare<TAB>command") once in
# every round, the prepare outside the timing, after one round that is not counted; prints each
# name and its median seconds.
rounds() {
  perl -MTime::HiRes=time -e '
    my ($file, $rounds) = @ARGV;
    open my $in, "<", $file or die;
    my @commands = map { chomp; [split /\t/] } <$in>;
    my %times;
    for my $round (0 .. $rounds) {
      for my $command (@commands) {
        my ($name, $prepare, $run) = @$command;
        system("sh", "-c", $prepare) == 0 or die "$prepare failed\n";
        my $start = time;
        system("sh", "-c", $run) == 0 or die "$run failed\n";
        push @{$times{$name}}, time - $start if $round > 0;
      }
    }
    for my $command (@commands) {
      my @sorted = sort { $a <=> $b } @{$times{$command->[0]}};
      my $middle = int(@sorted / 2);
      my $median = @sorted % 2 ? $sorted[$middle] : ($sorted[$middle - 1] + $sorted[$middle]) / 2;
      printf "%s %.6f\n", $command->[0], $median;
    }' "$1" "$2"
}

first_end=$(cat "$dir/pages/first.end")
last_end=$(cat "$dir/pages/last.end")
fresh="rm -rf $dir/work && cp -al $dir"
commands="$dir/commands"
: >"$commands"
for program in "$build/morivane" $other; do
  label=this
  [ "$program" = "$build/morivane" ] || label=other
  for set in htm-100 htm-1000 first last; do
    printf '%s\t%s\t%s\n' "$label-$set" "$fresh/$set $dir/work" "sh $dir/set.sh $program" \
      >>"$commands"
  done
done
printf '%s\t%s\t%s\n' head-first true "head -q -c $first_end $dir/first/* >/dev/null" \
  head-last true "head -q -c $last_end $dir/last/* >/dev/null" \
  cat-last true "cat $dir/last/* >/dev/null" >>"$commands"
medians="$dir/medians"
rounds "$commands" "$folder_runs" >"$medians"

echo
echo "Archives of $(($(wc -c <"$dir/pages/first.mht") / 1000000)) MB, the HTML part first (1,000) or" \
  "last (100), beside as many pages as .htm; seconds (medians of $folder_runs rounds), the tool's" \
  "less its pause"
printf '%-6s %-6s %8s %8s %9s %8s %8s %7s %10s\n' build layout tool .htm archives "head -c" cat \
  ratio "peak (KB)"
for program in "$build/morivane" $other; do
  label=this
  [ "$program" = "$build/morivane" ] || label=other
  for layout in first last; do
    pages=htm-100
    [ "$layout" = last ] || pages=htm-1000
    awk -v label="$label" -v layout="$layout" -v pages="$pages" \
      -v peak="$(peak_of "$program" "$layout")" '
      { median[$1] = $2 }
      END {
        tool = median[label "-" layout]; htm = median[label "-" pages]; head = median["head-" layout]
        cat = layout == "last" ? sprintf("%8.4f", median["cat-last"]) : sprintf("%8s", "")
        printf "%-6s %-6s %8.4f %8.4f %9.4f %8.4f %s %6.2fx %10s\n", label, layout, tool - 3,
          htm - 3, tool - htm, head, cat, (tool - htm) / head, peak
      }' "$medians"
  done
done
rm -rf "$dir/work"
