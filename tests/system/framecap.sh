#!/usr/bin/env bash
# Race frames drawn headlessly on the first shipped track land in <build>/screenshots as pictures
# with something on them; PNG copies are made for viewers that do not read BMP.
set -u
build=$1
game=$build/game
out=$build/screenshots
for f in "$build/framecap" "$game/race.dat" "$game/track.dat" "$game/bigpics.dat" "$game/track1.map"; do
  [ -e "$f" ] || { echo "FAIL: $f has not been built"; exit 1; }
done
# --help says what the program does, on standard output, and succeeds; an unknown argument is
# named before the usage.
help=$("$build/framecap" --help 2>&1) || { echo "FAIL: framecap --help failed"; exit 1; }
case $help in
  "usage: framecap [--track FILE] [--out FOLDER]"*"--out FOLDER"*"Exit status"*) ;;
  *) echo "FAIL: framecap --help printed: $help"; exit 1 ;;
esac
case $help in *unknown*) echo "FAIL: framecap --help calls itself unknown: $help"; exit 1 ;; esac
refused=$("$build/framecap" --bogus 2>&1)
[ $? = 2 ] || { echo "FAIL: framecap --bogus did not end with status 2"; exit 1; }
case $refused in
  "framecap: unknown argument --bogus"*"usage: framecap"*) ;;
  *) echo "FAIL: framecap --bogus printed: $refused"; exit 1 ;;
esac
echo "ok framecap --help and an unknown argument"

mkdir -p "$out"
rm -f "$out"/race-*.bmp "$out"/race-*.png
(cd "$game" && "$build/framecap" --track track1.map --out "$out") || { echo "FAIL: framecap failed"; exit 1; }

failures=0
for name in race-1p-countdown race-1p race-1p-later race-2p-countdown race-2p race-2p-later; do
  bmp=$out/$name.bmp
  if [ ! -s "$bmp" ]; then
    echo "FAIL $name: no picture"
    failures=$((failures + 1))
    continue
  fi
  size=$(identify -format '%w %h' "$bmp")
  colours=$(identify -format '%k' "$bmp")
  # A track, cars and the heads-up texts use far more than a handful of colours.
  if [ "$size" != "640 480" ] || [ "$colours" -lt 16 ]; then
    echo "FAIL $name: $size pixels, $colours colours"
    failures=$((failures + 1))
    continue
  fi
  convert "$bmp" "$out/$name.png"
  echo "ok $name: $size, $colours colours"
done
[ "$failures" -eq 0 ]
