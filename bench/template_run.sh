#!/bin/sh
# The template benchmark: what the board extension's self-contained page costs the catalogue when
# it is 50 MB, past the size up to which pages are read whole. One thread page (UTF-8, 300
# replies, each with an image) is saved three ways: as page.htm, its thumbnails as files; as
# first.html, every image in a <template> after the posts, the opening post's first, as the
# extension writes them in the page's order; and as last.html, the opening post's template after
# all the others, the worst case, where the page must be read to its end. For each, in a folder
# of its own whose cat/ lacks the thumbnail (so that it is looked for): the bytes the catalogue
# read from the page (strace), the time of a run (hyperfine, median) beside `cat` of the page, and
# the peak memory (GNU time), which says whether the page was held more than once; then morivane's
# peak memory on the same page, which it reads only as far as its row needs.
#   bench/template_run.sh [-r RUNS] [-b BUILD_DIR]
# Defaults: 5 runs, build/native (built first). The pages go to build/bench/template, or under
# MORIVANE_BENCH_DIR (about 110 MB). Needs hyperfine, GNU time, strace and Perl.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build="$top/build/native"
while getopts r:b: option; do
  case $option in
    r) runs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *)
      echo "usage: bench/template_run.sh [-r RUNS] [-b BUILD_DIR]" >&2
      exit 2
      ;;
  esac
done
for tool in hyperfine /usr/bin/time strace perl; do
  command -v "$tool" >/dev/null || { echo "template_run.sh: $tool is missing" >&2; exit 1; }
done
cmake --build "$build" --target morivane morivane-catalogue >/dev/null
catalogue="$build/morivane-catalogue"
morivane="$build/morivane"
dir=${MORIVANE_BENCH_DIR:-$top/build/bench}/template
rm -rf "$dir"
mkdir -p "$dir/pages"

# The page and its saves: 300 reply images of 125 KB (one random image, 167 KB in base64, each
# under its own address), the thumbnails of 6 KB.
perl -MMIME::Base64 -e '
  my $dir = shift;
  srand(1);
  my $image = "\xFF\xD8\xFF\xE0" . join "", map { chr(int(rand(256))) } 1 .. 125000;
  my $thumb = "\xFF\xD8\xFF\xE0" . join "", map { chr(int(rand(256))) } 1 .. 6000;
  my $board = "https://img.2chan.net/b";
  my $posts = "<div class=\"thre\" data-res=\"1350000000\">\n<a href=\"$board/src/1762577000000.jpg\""
    . " target=\"_blank\"><img src=\"OPENING\" border=\"0\" align=\"left\" width=\"250\"></a>"
    . "<span class=\"cno\">No.1350000000</span>\n<blockquote>\xe3\x83\x86\xe3\x83\xb3\xe3\x83\x97"
    . "\xe3\x83\xac<br>rest</blockquote>\n";
  my @replies;
  for my $n (1 .. 300) {
    my $name = 1762577000000 + $n;
    push @replies, "$board/src/$name.jpg";
    $posts .= "<table border=\"0\"><tr><td class=\"rtd\"><span class=\"cno\">No." . (1350000000 + $n)
      . "</span><a href=\"$board/src/$name.jpg\" target=\"_blank\"><img src=\"REPLY$n\"></a>"
      . "<blockquote>" . ("\xe3\x81\x84\xe3\x81\x84\xe3\x81\xad " x 20) . "</blockquote></td></tr></table>\n";
  }
  $posts .= "</div>\n";
  my $head = "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\">\n"
    . "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    . "<title>t</title></head><body>\n";
  sub template {
    my ($id, $bytes) = @_;
    return "<template id=\"embed:$id\">\ndata:image/jpeg;base64," . encode_base64($bytes) . "</template>\n";
  }
  my $opening = template("$board/thumb/1762577000000s.jpg", $thumb);
  my $others = join "", map { template($replies[$_ - 1], $image) } 1 .. 300;
  (my $plain = $posts) =~ s/OPENING/page_files\/1762577000000s.jpg/;
  $plain =~ s/REPLY(\d+)/page_files\/${\(1762577000000 + $1)}s.jpg/g;
  (my $kept = $posts) =~ s/OPENING//;
  $kept =~ s/REPLY\d+//g;
  my %files = ("page.htm" => $head . $plain . "</body></html>\n",
               "first.html" => $head . $kept . $opening . $others . "</body></html>\n",
               "last.html" => $head . $kept . $others . $opening . "</body></html>\n",
               "thumb.jpg" => $thumb);
  for my $name (keys %files) {
    open my $out, ">:raw", "$dir/$name" or die;
    print $out $files{$name};
    close $out;
  }
' "$dir/pages"

# run NAME: the catalogue over one page alone in a fresh folder, page.htm with its _files/
# thumbnail; prints nothing.
cat >"$dir/run.sh" <<SCRIPT
#!/bin/sh
rm -rf "$dir/work" && mkdir -p "$dir/work/htm" && ln "$dir/pages/\$1" "$dir/work/htm/\$1" &&
  mkdir "$dir/work/htm/page_files" &&
  ln "$dir/pages/thumb.jpg" "$dir/work/htm/page_files/1762577000000s.jpg" &&
  cd "$dir/work" && echo | "$catalogue" >/dev/null
SCRIPT
# tool NAME: morivane over one page alone in a fresh folder; prints nothing.
cat >"$dir/tool.sh" <<SCRIPT
#!/bin/sh
rm -rf "$dir/work" && mkdir -p "$dir/work" && ln "$dir/pages/\$1" "$dir/work/\$1" &&
  cd "$dir/work" && printf 'y\n\n' | "$morivane" >/dev/null
SCRIPT
printf '%-11s %12s %12s %6s %10s %10s %11s %12s\n' page "size (bytes)" "read (bytes)" thumb \
  "time (ms)" "cat (ms)" "peak (KB)" "morivane (KB)"
for name in page.htm first.html last.html; do
  size=$(wc -c <"$dir/pages/$name")
  # The bytes of the reads on the page's descriptor while it is open.
  strace -f -qq -e trace=openat,read,close -o "$dir/strace" sh "$dir/run.sh" "$name"
  read=$(awk -v name="$name" '
    /openat\(/ && index($0, "htm/" name "\"") { split($0, a, "= "); fd = a[2] + 0; next }
    fd != "" && $0 ~ "read\\(" fd "," { split($0, a, "= "); total += a[2]; next }
    fd != "" && $0 ~ "close\\(" fd "\\)" { fd = "" }
    END { print total + 0 }' "$dir/strace")
  # The thumbnail in cat/, byte for byte.
  thumbnail=no
  cmp -s "$dir/pages/thumb.jpg" "$dir/work/cat/1762577000000c.jpg" && thumbnail=yes
  hyperfine -N --style none -r "$runs" -w 1 --export-csv "$dir/times.csv" \
    "sh $dir/run.sh $name" "cat $dir/pages/$name" >/dev/null 2>&1
  time_ms=$(awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$dir/times.csv")
  cat_ms=$(awk -F, 'NR == 3 { printf "%.1f", $4 * 1000 }' "$dir/times.csv")
  peak=$(/usr/bin/time -v sh "$dir/run.sh" "$name" 2>&1 >/dev/null |
    awk '/Maximum resident set size/ { print $NF }')
  tool_peak=$(/usr/bin/time -v sh "$dir/tool.sh" "$name" 2>&1 >/dev/null |
    awk '/Maximum resident set size/ { print $NF }')
  printf '%-11s %12d %12d %6s %10s %10s %11s %12s\n' "$name" "$size" "$read" "$thumbnail" \
    "$time_ms" "$cat_ms" "$peak" "$tool_peak"
done
rm -rf "$dir/work"
