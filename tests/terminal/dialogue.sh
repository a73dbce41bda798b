#!/bin/sh
# The console dialogue as a user meets it in a real terminal: tmux runs the tool in a pane, the
# test answers through send-keys and reads the screen back with capture-pane. The texts must read
# as Japanese (they are written below in UTF-8, as a UTF-8 terminal shows them), and the files the
# run writes must be byte for byte those of a piped run over the same pages.
#
#   dialogue.sh native  SCENARIO PROGRAM       the native tool under LANG=C.UTF-8
#   dialogue.sh cp932   SCENARIO EXE LAUNCHER  the .exe under Wine (LAUNCHER: scripts/wine), in a
#                                              console left at its code page, 932
#   dialogue.sh cp65001 SCENARIO EXE LAUNCHER  the same after chcp 65001
#
# SCENARIO: run (one page, answered y, then Enter; status 0), stop (a page, then a directory
# named like a page, which stops the run with a message; status 1) or slow (a page and 8 sparse
# pages of 256 MiB without anchors, each read to its end: a run of seconds, which shows its
# progress line while it lasts and leaves the screen of a short run; the piped run gets no
# progress).
#
# Every case has its own scratch folder and its own tmux server (pane.sh), so cases run side by
# side without meeting.
set -eu
mode=$1 scenario=$2 program=$3 launcher=${4:-}
# The pane and the piped run work in folders of their own.
absolute() { case $1 in /* | '') echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$program") launcher=$(absolute "$launcher")

. "$(dirname "$0")/pane.sh"
# The slow run reads 2 GiB, which a sanitized build takes its time over.
[ "$scenario" != slow ] || patience=$((patience + 150))

# --- The pages, twice: one folder for the terminal run, one for the piped run ----------------------

page='<html><body><a href="src/1234567890123.jpg">img</a><blockquote>first<br>second</blockquote>'
for folder in "$scratch/terminal" "$scratch/piped"; do
  mkdir "$folder"
  printf '%s\r\n' "$page" >"$folder/a.htm"
  if [ "$scenario" = stop ]; then mkdir "$folder/x.htm"; fi
  if [ "$scenario" = slow ]; then
    for i in 1 2 3 4 5 6 7 8; do
      printf '<html><body>no thread here' >"$folder/s$i.htm"
      truncate -s 256M "$folder/s$i.htm"
    done
  fi
done

# --- What the screen must show ----------------------------------------------------------------------

frame='　　////////////////////////////////////////////////////////////////'
intro="
$frame
　　/// Morivane β1.01 ///
$frame

　スレhtmからカタログの素を作成

　この実行ファイルと同じフォルダにある全てのhtmファイルを処理し、
　入力htmファイル名.txtとして出力します。
　ファイル名が重複した場合、連番を付加して保存します。

　説明は以上です。
　処理を実行しますか？(Y/N):"
# What the tool prints after the answer.
case $scenario in
  slow)
    report="　9個のhtmファイルを処理しました。
　処理内容のログを log.csv として出力しました。

　Enterキーで終了します。"
    expected_status=0
    ;;
  run)
    report="　1個のhtmファイルを処理しました。
　処理内容のログを log.csv として出力しました。

　Enterキーで終了します。"
    expected_status=0
    ;;
  stop)
    report="入力ファイルが見つかりません"
    expected_status=1
    ;;
  *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac
# The terminal echoes the answer and its line end; the tool then starts a line of its own.
answered="${intro}y

$report"

# --- The run in the terminal ------------------------------------------------------------------------

start_program "$scratch/terminal" "$program" morivane.exe

# The whole explanation and the prompt are on the screen while the tool waits for the answer.
wait_for_screen "$intro"
tmux_ send-keys -t dialogue y Enter

if [ "$scenario" = slow ]; then
  # Shown in place while the run lasts, with the number of pages done and of all of them.
  wait_for_screen "　処理中… "
  case $(screen) in *"　処理中… "[0-9]*" / 9"*) ;; *) fail "no count in the progress line" ;; esac
fi
if [ "$scenario" = run ] || [ "$scenario" = slow ]; then
  wait_for_screen "$answered"
  tmux_ send-keys -t dialogue Enter
fi
status=$(wait_for_status "$scratch/status")
wait_for_screen "$answered"
[ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"

# --- The same pages piped: the files must be the same bytes -----------------------------------------

cd "$scratch/piped"
piped_status=0
if [ "$mode" = native ]; then
  printf 'y\n\n' | "$program" >"$scratch/piped.out" || piped_status=$?
else
  printf 'y\n\n' | "$launcher" "$program" >"$scratch/piped.out" || piped_status=$?
fi
[ "$piped_status" = "$expected_status" ] || fail "piped run: exit status $piped_status"
# A pipe gets the Shift-JIS bytes, whatever the locale (their exact bytes are the end-to-end tests'
# business; here they are read back as CP932).
piped_text=$(iconv -f CP932 -t UTF-8 <"$scratch/piped.out" | tr -d '\r')
[ "$piped_text" = "$intro
$report" ] || fail "piped output differs: $piped_text"

rm -f "$scratch/terminal/morivane.exe"
written=$(ls -A)
in_terminal=$(ls -A "$scratch/terminal")
[ "$written" = "$in_terminal" ] || fail "the folders differ: piped: $written; terminal: $in_terminal"
# The progress line was erased: what the screen ends with is what a short run leaves.
case $(screen) in *"処理中"*) fail "the progress line was left on the screen" ;; esac
for name in $written; do
  [ -d "$name" ] || cmp "$name" "$scratch/terminal/$name" || fail "$name differs from the piped run's"
done
[ -s log.csv ] || fail "no log written"
echo "ok: $mode $scenario: the dialogue reads as Japanese; files as in a piped run: $(echo "$written" | tr "\n" " ")"
