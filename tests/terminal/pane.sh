# The terminal tests' tmux pane, sourced by dialogue.sh and catalogue.sh after they have set $mode
# (native, cp932 or cp65001): a scratch folder with a tmux server of its own (a private socket in
# it, so cases run side by side without meeting), a UTF-8 terminal, and the helpers that start a
# program in the pane and read its screen back.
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

# Starts the command "$@" in the pane, in the folder $1 (shifted off first); the pane keeps its
# exit status in $scratch/status, and stays after its command has ended, so that the last screen
# can still be read. The pane's shell outlives a Ctrl+C typed into it (a handler, which the program
# does not inherit, where ignoring the signal would be inherited) to write that status.
start_pane() {
  pane_folder=$1
  shift
  printf 'set-option -g remain-on-exit on\n' >"$scratch/tmux.conf"
  # shellcheck disable=SC2016 # the pane's own shell expands these
  tmux_ -u -f "$scratch/tmux.conf" new-session -d -s dialogue -x 100 -y 40 \
    sh -c 'trap true INT; cd "$0" || exit 1; status=$1; shift; "$@"; echo $? >"$status.tmp"; mv "$status.tmp" "$status"' \
    "$pane_folder" "$scratch/status" "$@"
}

# Starts the program $2 in the pane, in the folder $1, and waits until the console says its code
# page: native, as it is; under Wine copied there as $3 and run by cmd in a console left at its
# own code page, 932 (chcp without an argument shows the code page in force), or after chcp 65001.
# The copy is the caller's to remove before comparing folders.
start_program() {
  case $mode in
    native) start_pane "$1" "$2" ;;
    cp932)
      cp "$2" "$1/$3"
      start_pane "$1" "$launcher" cmd /c "chcp & $3"
      wait_for_screen ': 932'
      ;;
    cp65001)
      cp "$2" "$1/$3"
      start_pane "$1" "$launcher" cmd /c "chcp 65001 & $3"
      wait_for_screen ': 65001'
      ;;
  esac
}
