#!/usr/bin/env bash
# The shipped tracks: twelve sources, each with a title of its own, that all pass the track compiler's
# checks, compiled into the game folder as exactly the bytes the compiler makes from them now, each
# with its preview.
set -uo pipefail
build=${1:?build dir}
source=${2:?source dir}
trackc="$build/trackc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options menu offers tracks 1 to 12.
TRACK_COUNT=12
# "racer", its zero byte, then version 1 as a 32-bit little-endian number.
HEADER_HEX=72616365720001000000
MAP_FILE_SIZE=22510

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

sources=()
for n in $(seq 1 $TRACK_COUNT); do
  [ -f "$source/tracks/track$n.txt" ] || fail "tracks/track$n.txt is missing"
  sources+=("$source/tracks/track$n.txt")
done
extra=$(ls "$source"/tracks/track*.txt | grep -Evc "/track([1-9]|1[0-2])\.txt$")
[ "$extra" -eq 0 ] || fail "$extra track source(s) beyond track$TRACK_COUNT"

if ! "$trackc" --check "${sources[@]}" >"$work/check" 2>&1; then
  fail "the compiler refuses a shipped track: $(cat "$work/check")"
fi
[ "$(grep -c ': ok, ' "$work/check")" -eq $TRACK_COUNT ] || fail "not every track was reported ok: $(cat "$work/check")"

for n in $(seq 1 $TRACK_COUNT); do
  map="$build/game/track$n.map"
  [ -f "$map" ] || { fail "track$n.map is not in the game folder"; continue; }
  size=$(stat -c %s "$map")
  [ "$size" -eq $MAP_FILE_SIZE ] || fail "track$n.map holds $size bytes, not $MAP_FILE_SIZE"
  header=$(od -An -tx1 -N10 "$map" | tr -d ' \n')
  [ "$header" = "$HEADER_HEX" ] || fail "track$n.map starts with $header"
  # Compiling the source again gives the same bytes: the build's map is current and reproducible.
  if "$trackc" "$source/tracks/track$n.txt" "$work/again.map" 2>"$work/err"; then
    cmp -s "$map" "$work/again.map" || fail "track$n.map differs from a fresh compile of its source"
  else
    fail "track$n.txt: $(cat "$work/err")"
  fi
  [ -s "$build/previews/track$n.png" ] || fail "no preview previews/track$n.png"
done

# A player tells the tracks apart by their titles too: no two sources share one.
titles=$(for src in "${sources[@]}"; do sed -n 's/^title //p' "$src"; done)
[ "$(printf '%s\n' "$titles" | grep -c .)" -eq $TRACK_COUNT ] || fail "not every source has a title"
repeated=$(printf '%s\n' "$titles" | sort | uniq -d)
[ -z "$repeated" ] || fail "more than one track is titled: $(echo $repeated)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "$TRACK_COUNT tracks pass the checks and match their sources"
