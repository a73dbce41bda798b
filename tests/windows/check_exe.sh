#!/bin/sh
# Checks a built .exe itself (morivane.exe, morivane-catalogue.exe): it imports KERNEL32.dll and
# msvcrt.dll and nothing else, as the README promises (so the single file runs on a bare machine),
# and it carries the icon's two images, the icon group IDI_ICON1 and the version information.
set -eu
exe=$1
status=0

imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
for dll in $imports; do
  case $(echo "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll) ;;
    *) echo "imports a DLL besides KERNEL32.dll and msvcrt.dll: $dll"; status=1 ;;
  esac
done
[ -n "$imports" ] || { echo "no imports found: not a PE file?"; status=1; }

resources=$(wrestool -l "$exe")
icons=$(echo "$resources" | grep -c -- '--type=3 ' || true)
[ "$icons" -eq 2 ] || { echo "expected 2 icon images, found $icons"; status=1; }
echo "$resources" | grep -q -- "--type=14 --name='IDI_ICON1'" || { echo "no icon group IDI_ICON1"; status=1; }
echo "$resources" | grep -q -- '--type=16 ' || { echo "no version information"; status=1; }

# The two images, by size and colour depth.
scratch=$(mktemp -d)
wrestool -x -t 14 "$exe" -o "$scratch/icon.ico"
listing=$(icotool -l "$scratch/icon.ico")
rm -rf "$scratch"
echo "$listing" | grep -q -- '--width=32 --height=32 --bit-depth=8' || { echo "no 32x32 256-colour image"; status=1; }
echo "$listing" | grep -q -- '--width=16 --height=16 --bit-depth=4' || { echo "no 16x16 16-colour image"; status=1; }

if [ "$status" -eq 0 ]; then
  echo "$(basename "$exe"): imports only" $imports "; icon and version present"
fi
exit "$status"
