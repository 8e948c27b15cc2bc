#!/usr/bin/env bash
# The asset generator and the datafile packer give the same bytes on every run: every picture,
# palette and font grid is painted again into a fresh folder and every datafile packed again
# from its entry list, and each must equal the build's own copy.
set -uo pipefail
build=${1:?build dir}
source=${2:?source dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

art=$build/assets/art
[ -x "$build/tools/assetgen/assetgen" ] || { echo "FAIL: assetgen has not been built"; exit 1; }
[ -d "$art" ] || { echo "FAIL: $art has not been painted"; exit 1; }

"$build/tools/assetgen/assetgen" art "$source/assets/fonts/glyphs.txt" "$work" || fail "assetgen art failed"
count=0
for painted in "$art"/*.pcx "$art"/*.bin; do
  name=$(basename "$painted")
  cmp -s "$painted" "$work/$name" || fail "$name differs between two runs"
  count=$((count + 1))
done
[ "$count" -gt 50 ] || fail "only $count pictures found in $art"

dat=$(command -v dat) || { echo "FAIL: dat is missing"; exit 1; }
for name in race.dat track.dat bigpics.dat music.dat; do
  cmake -DDAT="$dat" -DFIXUP="$build/tools/assetgen/assetgen" -DLIST="$build/assets/$name.list" -DOUTPUT="$work/$name" \
    -P "$source/assets/make_datafile.cmake" >/dev/null || { fail "packing $name failed"; continue; }
  cmp -s "$build/game/$name" "$work/$name" || fail "$name differs when packed again"
done

if [ "$failures" -eq 0 ]; then
  echo "PASS: $count pictures and 4 datafiles are the same bytes on a second run"
  exit 0
fi
exit 1
