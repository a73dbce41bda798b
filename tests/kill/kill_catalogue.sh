#!/bin/sh
# morivane-catalogue killed outright (SIGKILL, as the Task Manager's End task ends a program) at
# moments while it copies thumbnails (large ones, so that a kill lands inside a write) and writes
# the page, a few times over the same folder, and
# then run to its end: nothing a kill left may be broken afterwards. No empty or partial thumbnail
# in cat/ (each is its source's bytes), no temporary file of the page, and catalogue.htm whole.
#   kill_catalogue.sh MORIVANE_CATALOGUE [WINE]
set -eu
catalogue=$1 wine=${2:-}
magic=$(printf '\377\330\377')
kit=$(mktemp -d "${TMPDIR:-/tmp}/morivane-kill-XXXXXX")
runner=""
trap '[ -z "$runner" ] || kill -9 "$runner" 2>/dev/null; rm -rf "$kit"' EXIT
mkdir -p "$kit/htm/thumb"
i=0
while [ $i -lt 60 ]; do
  image=$((1718000000000 + i))
  printf '<a href="src/%s.jpg">i</a><blockquote>line %s<br>' $image $i >"$kit/htm/p$i.htm"
  { printf '%s' "$magic"; head -c 2000000 /dev/zero | tr '\0' "$(printf '\\%03o' $((i % 200 + 32)))"; printf '\377\331'; } \
    >"$kit/htm/thumb/${image}s.jpg"
  i=$((i + 1))
done

status=0
kills=0
for delay in 0 1 2 3 4 5; do
  # The program itself, by exec, so that its process is the one killed (under Wine too: the
  # launcher execs the program's own process).
  (cd "$kit" && exec $wine "$catalogue" </dev/null >/dev/null 2>&1) &
  runner=$!
  # Wait for the copying to begin, then a little more, up to the run's end.
  tries=0
  while [ ! -d "$kit/cat" ] && [ $tries -lt 600 ] && kill -0 $runner 2>/dev/null; do
    sleep 0.05
    tries=$((tries + 1))
  done
  sleep "0.$delay"
  kill -9 $runner 2>/dev/null && kills=$((kills + 1))
  wait $runner 2>/dev/null || true
  runner=""
  [ -z "$wine" ] || wineserver -w 2>/dev/null || true
done
(cd "$kit" && echo | $wine "$catalogue" >"$kit/out" 2>&1) || {
  echo "FAIL: the run after the kills failed:"
  cat "$kit/out"
  exit 1
}
for file in "$kit"/cat/*c.jpg; do
  name=$(basename "$file")
  [ "$name" != c.jpg ] || continue
  if ! cmp -s "$file" "$kit/htm/thumb/${name%c.jpg}s.jpg"; then
    echo "FAIL: cat/$name is not its thumbnail ($(wc -c <"$file") bytes)"
    status=1
  fi
done
[ "$(ls "$kit/cat" | grep -c 'c\.jpg$')" -eq 60 ] || { echo "FAIL: $(ls "$kit/cat" | wc -l) files in cat/"; status=1; }
for left in "$kit"/catalogue*.tmp; do
  [ -e "$left" ] || continue
  echo "FAIL: $(basename "$left") left"
  status=1
done
tail -c 9 "$kit/catalogue.htm" | grep -q '</html>' || { echo "FAIL: catalogue.htm is not whole"; status=1; }
[ $status -ne 0 ] || echo "$kills kills, and the next run left nothing broken"
exit $status
