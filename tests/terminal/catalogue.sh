#!/bin/sh
# The catalogue program as a user meets it in a real terminal (tmux, pane.sh): its texts must read
# as Japanese (written below in UTF-8, as a UTF-8 terminal shows them), it must wait for Enter with
# its summary on the screen, and the folder it leaves must be byte for byte that of a piped run.
#
#   catalogue.sh native  PROGRAM MORIVANE          the native programs under LANG=C.UTF-8
#   catalogue.sh cp932   EXE MORIVANE_EXE LAUNCHER the .exe under Wine (LAUNCHER: scripts/wine), in
#                                                  a console left at its code page, 932
#   catalogue.sh cp65001 EXE MORIVANE_EXE LAUNCHER the same after chcp 65001
#
# MORIVANE writes the rows first, piped, in both folders' htm/.
set -eu
mode=$1 program=$2 morivane=$3 launcher=${4:-}
absolute() { case $1 in /* | '') echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
program=$(absolute "$program") morivane=$(absolute "$morivane") launcher=$(absolute "$launcher")
. "$(dirname "$0")/pane.sh"

# Two pages, one with its thumbnail saved beside it, one without a picture.
for folder in "$scratch/terminal" "$scratch/piped"; do
  mkdir -p "$folder/htm/a_files"
  printf '<a href="src/1718000000001.jpg">i</a><blockquote>first<br>' >"$folder/htm/a.htm"
  printf '\377\330\377\340thumbnail\377\331' >"$folder/htm/a_files/1718000000001s.jpg"
  printf '<blockquote>no picture<br>' >"$folder/htm/b.htm"
  # Saved at one time in both folders: the entries show it.
  touch -d @1762577000 "$folder/htm/a.htm" "$folder/htm/b.htm"
  (cd "$folder/htm" && printf 'y\n\n' | $launcher "$morivane" >/dev/null)
done

report="
　　/// Morivane カタログ作成 ///

　htm フォルダに保存したページ（と行ファイル・サムネイル）から catalogue.htm を作成します。

　2件のスレをカタログに載せました（保存2件：行ファイルから2件、ページから0件）。
　サムネイル：追加 1枚、既存 0枚、見つからず 0枚
　catalogue.htm を作成しました。

　Enterキーで終了します。"

start_program "$scratch/terminal" "$program" morivane-catalogue.exe
wait_for_screen "$report"
# Everything is said, and it waits: the pane's program is still there until Enter.
sleep 1
[ "$(tmux_ display-message -p -t dialogue '#{pane_dead}')" = 0 ] || fail "it did not wait for Enter"
tmux_ send-keys -t dialogue Enter
status=$(wait_for_status "$scratch/status")
[ "$status" = 0 ] || fail "exit status $status, expected 0"

cd "$scratch/piped"
echo | $launcher "$program" >"$scratch/piped.out"
piped_text=$(iconv -f CP932 -t UTF-8 <"$scratch/piped.out" | tr -d '\r')
[ "$piped_text" = "$report" ] || fail "piped output differs: $piped_text"
rm -f "$scratch/terminal/morivane-catalogue.exe"
# Every name and byte of a folder, the nonce each run makes fresh (32 hexadecimal digits, in the
# page's policy and the search text's files) masked. The text files are UTF-16, whose zero bytes
# go first: a shell's variable holds none.
masked_tree() {
  (cd "$1" && find . | LC_ALL=C sort | while read -r name; do
    echo "== $name"
    if [ -f "$name" ]; then cat "$name"; fi
  done) | tr -d '\000' | LC_ALL=C sed -E 's/[0-9a-f]{32}/{nonce}/g'
}
[ "$(masked_tree "$scratch/piped")" = "$(masked_tree "$scratch/terminal")" ] ||
  fail "the folders differ from the piped run's"
[ -f catalogue.htm ] && [ -f cat/1718000000001c.jpg ] && [ -f cat/c.jpg ] || fail "no page or thumbnails"
echo "ok: $mode catalogue: the texts read as Japanese, it waits for Enter, files as in a piped run"
