#!/bin/sh
# The MHTML benchmark: what a page saved as one file costs the tool beside the same page saved as
# .htm. One thread page of about 200 KB (Shift-JIS, 300 replies) is saved four ways: as page.htm;
# as an archive with its thumbnail (small.mht); with 50 MB of images after the HTML part, as a
# browser writes them (after.mht); and with those 50 MB before it (before.mht, the worst case:
# the walk must pass them to reach the page). For each: the bytes the tool read from the page
# (strace), the time of a run less its 3-second pause (hyperfine, median) and the peak memory
# (GNU time).
#   bench/mhtml_run.sh [-r RUNS] [-b BUILD_DIR]
# Defaults: 5 runs, build/native (built first). The pages go to build/bench/mhtml, or under
# MORIVANE_BENCH_DIR. Needs hyperfine, GNU time, strace and Perl's MIME modules.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build/native"
while getopts r:b: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) echo "usage: bench/mhtml_run.sh [-r RUNS] [-b BUILD_DIR]" >&2; exit 2 ;;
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
  my $page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    . "</head><body>\n<a href=\"src/1718000000001.jpg\"><img src=\"thumb/1718000000001s.jpg\"></a>\n"
    . "<blockquote>\x8d\xa1\x8fT\x96\x96\x82\xcd<br>rest</blockquote>\n";
  for my $n (1 .. 300) {
    $page .= "<table border=0><tr><td class=rtd>No.$n \x96\xb3\x91\xe8 <blockquote>"
      . ("\x89\x4a\x82\xc8\x82\xe7\x89\xb7\x90\xf2 " x 50) . "</blockquote></td></tr></table>\n";
  }
  $page .= "</body></html>\n";
  srand(1);
  my $image = join "", map { chr(int(rand(256))) } 1 .. 20000;
  my $big = join "", map { chr(int(rand(256))) } 1 .. (1 << 20);
  my $b = "----MultipartBoundary--bench----";
  my $head = "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
    . "\ttype=\"text/html\";\r\n\tboundary=\"$b\"\r\n\r\n\r\n";
  (my $crlf = $page) =~ s/\n/\r\n/g;
  my $html = "--$b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    . encode_qp($crlf, "\r\n") . "\r\n";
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
               "before.mht" => $head . $images . $html . $thumb . "--$b--\r\n");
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
