#!/bin/sh
# Ctrl+C typed into a real terminal in the middle of a run (tmux, pane.sh): whatever the instant,
# every row file there is whole, every complete record of the log has its row file, and the log
# ends in a whole record or in the next page's name alone, whose row file is then not there.
#
#   interrupt.sh native  PROGRAM          the native tool under LANG=C.UTF-8: it ends by SIGINT
#   interrupt.sh cp932   EXE LAUNCHER     the .exe under Wine (LAUNCHER: scripts/wine), started
#                                         straight in the terminal, not through cmd, whose own
#                                         status would hide the program's: Windows' 0xC000013A
set -eu
mode=$1 program=$2 launcher=${3:-}
absolute() { case $1 in /* | '') echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$program") launcher=$(absolute "$launcher")
. "$(dirname "$0")/pane.sh"

# Enough pages that the run is still going when Ctrl+C comes, after a hundred of them, even when
# this script gets no time for many seconds on a busy machine: the .exe under Wine does a few
# hundred pages a second there.
case $mode in
  native) pages=20000 expected_status=130 ;;  # 128 + SIGINT, as the pane's shell reports it
  *) pages=10000 expected_status=58 ;;        # the low byte of 0xC000013A
esac
work="$scratch/terminal"
mkdir "$work"
awk -v pages=$pages -v folder="$work" 'BEGIN {
  for (i = 1; i <= pages; ++i) {
    name = sprintf("%s/p%05d.htm", folder, i)
    printf "<html><body><a href=\"src/1234567890123.jpg\">img</a><blockquote>first<br>second</blockquote>\r\n" >name
    close(name)
  }
}'

if [ "$mode" = native ]; then
  start_pane "$work" "$program"
else
  start_pane "$work" "$launcher" "$program"
fi
wait_for_screen "(Y/N):"
tmux_ send-keys -t dialogue y Enter
# Once a hundred records are in the log, Ctrl+C.
deadline=$(($(date +%s) + patience))
until [ -f "$work/log.csv" ] && [ "$(grep -c ',1,1' "$work/log.csv")" -ge 100 ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the run never reached a hundred pages"
  sleep 0.05
done
tmux_ send-keys -t dialogue C-c
status=$(wait_for_status "$scratch/status")
[ "$status" = "$expected_status" ] || fail "the interrupted run ended with status $status"

cd "$work"
records=$(grep -c ',1,1' log.csv)
[ "$records" -lt "$pages" ] || fail "the Ctrl+C came after the last page"
# The row every page gets, by its name.
expected_row() { printf '<tr valign="middle"><td align="center" height="64"><a href="./htm/%s"><img src="./cat/1234567890123c.jpg" border=0></a></td><td>\201\100<a href="./htm/%s">first</a></td></tr>\r\n' "$1" "$1"; }
n=1
for record in $(tail -n +2 log.csv | tr -d '\r'); do
  name=$(printf 'p%05d.htm' $n)
  case $record in
    "$name,1,1") ;;
    "$name")
      # The last text of the log: a name without its flags, whose row file never came.
      [ ! -e "${name%.htm}.txt" ] || fail "$name has its row file but the log lost its flags"
      ;;
    *) fail "record $n of the log is $record" ;;
  esac
  if [ -e "${name%.htm}.txt" ]; then
    expected_row "$name" | cmp -s - "${name%.htm}.txt" || fail "${name%.htm}.txt is not whole"
  fi
  n=$((n + 1))
done
extra=$(ls | grep -c '\.txt$' || true)
[ "$extra" -le "$records" ] || fail "$extra row files for $records records"
echo "ok: $mode: Ctrl+C after $records pages, status $status; every row file whole, the log whole"
