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
# Every case has its own scratch folder and its own tmux server (a private socket in that folder),
# so cases run side by side without meeting.
set -eu
mode=$1 scenario=$2 program=$3 launcher=${4:-}
# The pane and the piped run work in folders of their own.
absolute() { case $1 in /* | '') echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$program") launcher=$(absolute "$launcher")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/morivane-terminal-XXXXXX")
socket="$scratch/tmux.sock"
tmux_() { tmux -S "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# A UTF-8 terminal. Wine starts slowly, most of all while tests run side by side.
unset LC_ALL LC_CTYPE LANGUAGE
export LANG=C.UTF-8
case $mode in
  native) patience=20 ;;
  cp932 | cp65001) patience=180 ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
# The slow run reads 2 GiB, which a sanitized build takes its time over.
[ "$scenario" != slow ] || patience=$((patience + 150))

fail() {
  echo "FAIL: $1"
  echo "--- screen ---"
  screen
  echo "--------------"
  exit 1
}

# The screen with whatever has scrolled off it.
screen() { tmux_ capture-pane -p -S - -t dialogue; }

# Polls the screen until it shows the text $1 (any number of whole lines), the pane's command has
# ended without it, or time runs out.
wait_for_screen() {
  deadline=$(($(date +%s) + patience))
  while :; do
    ended=$(tmux_ display-message -p -t dialogue '#{pane_dead}')
    case $(screen) in *"$1"*) return 0 ;; esac
    [ "$ended" != 1 ] || fail "the program ended, and the screen does not show: $1"
    [ "$(date +%s)" -lt "$deadline" ] || fail "the screen never showed: $1"
    sleep 0.2
  done
}

# Polls until the pane's command has ended and left its status in the file $1.
wait_for_status() {
  deadline=$(($(date +%s) + patience))
  until [ -s "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end"
    sleep 0.2
  done
  cat "$1"
}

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

# The pane keeps the tool's exit status in a file, and stays after its command has ended, so that
# the last screen can still be read.
case $mode in
  native) set -- "$program" ;;
  cp932)
    # cmd's chcp without an argument shows the code page in force: the console's own, 932.
    cp "$program" "$scratch/terminal/morivane.exe"
    set -- "$launcher" cmd /c "chcp & morivane.exe"
    ;;
  cp65001)
    cp "$program" "$scratch/terminal/morivane.exe"
    set -- "$launcher" cmd /c "chcp 65001 & morivane.exe"
    ;;
esac
printf 'set-option -g remain-on-exit on\n' >"$scratch/tmux.conf"
# shellcheck disable=SC2016 # the pane's own shell expands these
tmux_ -u -f "$scratch/tmux.conf" new-session -d -s dialogue -x 100 -y 40 \
  sh -c 'cd "$0" || exit 1; status=$1; shift; "$@"; echo $? >"$status.tmp"; mv "$status.tmp" "$status"' \
  "$scratch/terminal" "$scratch/status" "$@"

# The whole explanation and the prompt are on the screen while the tool waits for the answer.
wait_for_screen "$intro"
case $mode in
  cp932) wait_for_screen ': 932' ;;
  cp65001) wait_for_screen ': 65001' ;;
esac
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
