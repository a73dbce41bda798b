#!/bin/sh
# The catalogue's head lets exactly one script run, its own, by the SHA-256 of its bytes (and one
# style sheet apply, by its own): the
# policy's script-src must be that hash and nothing else, computed here from the text between
# <script> and </script> as a browser hashes it: the page's Shift-JIS read as characters, hashed
# in UTF-8, line ends as LF, as the parser reads CR LF.
# A script changed without its hash fails here, and says which hash it needs.
#   script_hash.sh HEAD_HTM
set -eu
head=$1
scripts=$(grep -c '<script' "$head" || true)
[ "$scripts" -eq 1 ] || { echo "FAIL: $head holds $scripts script elements, not one"; exit 1; }
tr -d '\r' <"$head" | grep -qx '<script>' || { echo "FAIL: the script element has attributes or text on its line"; exit 1; }
wanted=$(tr -d '\r' <"$head" | iconv -f CP932 -t UTF-8 |
  awk '/^<\/script>$/ { p = 0 } p { print } /^<script>$/ { p = 1 }' |
  { printf '\n'; cat; } | openssl dgst -sha256 -binary | base64)
policy=$(sed -n 's/.*http-equiv="Content-Security-Policy" content="\([^"]*\)".*/\1/p' "$head")
sources=$(printf '%s\n' "$policy" | tr ';' '\n' | sed -n 's/^ *script-src //p')
if [ "$sources" != "'sha256-$wanted'" ]; then
  echo "FAIL: the policy's script-src is \"$sources\"; the script needs exactly 'sha256-$wanted'"
  exit 1
fi
# The one style sheet, by its hash as well: no 'unsafe-inline', which would let any <style> or
# style="" of an entry restyle the page.
styles=$(grep -c '<style' "$head" || true)
[ "$styles" -eq 1 ] || { echo "FAIL: $head holds $styles style elements, not one"; exit 1; }
style_hash=$(tr -d '\r' <"$head" | iconv -f CP932 -t UTF-8 | awk 'BEGIN { RS = "\001" } {
    start = index($0, "<style>"); rest = substr($0, start + 7); printf "%s", substr(rest, 1, index(rest, "</style>") - 1)
  }' | openssl dgst -sha256 -binary | base64)
style_sources=$(printf '%s\n' "$policy" | tr ';' '\n' | sed -n 's/^ *style-src //p')
if [ "$style_sources" != "'sha256-$style_hash'" ]; then
  echo "FAIL: the policy's style-src is \"$style_sources\"; the style sheet needs exactly 'sha256-$style_hash'"
  exit 1
fi
# Handlers in attributes never run under this policy; the head has none, so nothing depends on one.
if grep -Eiq '<[^>]+[[:space:]]on[a-z]+=' "$head"; then
  echo "FAIL: $head has an event-handler attribute"
  exit 1
fi
echo "the policy allows the head's one script by its hash, sha256-$wanted, and its style sheet by sha256-$style_hash"
