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
# SCENARIO: run (one page, answered y, then Enter; status 0) or stop (a page, then a directory
# named like a page, which stops the run with a message; status 1).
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
  [ "$scenario" = stop ] && mkdir "$folder/x.htm"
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
case $scenario in
  run)
    # The terminal echoes the answer after the prompt.
    after_answer="y

　1個のhtmファイルを処理しました。
　処理内容のログを log.csv として出力しました。

　Enterキーで終了します。"
    expected_status=0
    ;;
  stop)
    after_answer="y

入力ファイルが見つかりません"
    expected_status=1
    ;;
  *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac

# --- The run in the terminal ------------------------------------------------------------------------

# The pane runs a small script, so that the tool's exit status is kept in a file; the pane stays
# after its command has ended, so the last screen can still be read.
case $mode in
  native) command='"$2"' ;;
  cp932)
    # cmd's chcp without an argument shows the code page in force: the console's own, 932.
    cp "$program" "$scratch/terminal/morivane.exe"
    command='"$3" cmd /c "chcp & morivane.exe"'
    ;;
  cp65001)
    cp "$program" "$scratch/terminal/morivane.exe"
    command='"$3" cmd /c "chcp 65001 & morivane.exe"'
    ;;
esac
cat >"$scratch/pane.sh" <<PANE
cd "\$1" || exit 1
$command
echo \$? >"\$4.tmp" && mv "\$4.tmp" "\$4"
PANE
printf 'set-option -g remain-on-exit on\n' >"$scratch/tmux.conf"
tmux_ -u -f "$scratch/tmux.conf" new-session -d -s dialogue -x 100 -y 40 \
  sh "$scratch/pane.sh" "$scratch/terminal" "$program" "$launcher" "$scratch/status"

# The whole explanation and the prompt are on the screen while the tool waits for the answer.
wait_for_screen "$intro"
case $mode in
  cp932) wait_for_screen ': 932' ;;
  cp65001) wait_for_screen ': 65001' ;;
esac
[ ! -e "$scratch/status" ] || fail "the program ended without an answer"
tmux_ send-keys -t dialogue y Enter

if [ "$scenario" = run ]; then
  wait_for_screen "$intro$after_answer"
  # The closing wait holds the tool until Enter.
  sleep 1
  [ ! -e "$scratch/status" ] || fail "the program ended before Enter"
  tmux_ send-keys -t dialogue Enter
fi
status=$(wait_for_status "$scratch/status")
wait_for_screen "$intro$after_answer"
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

written=$(cd "$scratch/piped" && ls -A)
in_terminal=$(cd "$scratch/terminal" && ls -A | grep -vx 'morivane\.exe')
[ "$written" = "$in_terminal" ] || fail "the folders differ: piped: $written; terminal: $in_terminal"
for name in $written; do
  [ -d "$name" ] || cmp "$name" "$scratch/terminal/$name" || fail "$name differs from the piped run's"
done
[ -s log.csv ] || fail "no log written"
echo "ok: $mode $scenario: the dialogue reads as Japanese; files as in a piped run:" $written
