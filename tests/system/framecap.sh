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
