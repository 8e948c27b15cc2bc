#!/usr/bin/env bash
# The real executable meets each of its four datafiles damaged in every way a file can be: each
# time start-up ends with the data-file message and exit status -1 (255), never with a crash.
set -u
build=$1
. "$(dirname "$0")/../lib/xsession.sh"
game=$(cd "$build/game" && pwd) || exit 1
DATAFILES="race.dat track.dat bigpics.dat music.dat"
for f in gridrush $DATAFILES track1.map; do
  [ -e "$game/$f" ] || { echo "FAIL: $game/$f has not been built"; exit 1; }
done
command -v dat >/dev/null || { echo "FAIL: Allegro's dat utility is missing"; exit 1; }
start_xvfb || exit 1
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
failures=0

# damage FILE HOW: replaces FILE in the case's game folder by a damaged copy of the real one.
damage() {
  local real=$game/$1 out=$work/game/$1
  rm -f "$out"
  case $2 in
    empty) : >"$out" ;;
    # The magic and the object count, and nothing of the first object: the library's own
    # loader calls through an empty slot of its type table here.
    cut-header) head -c 12 "$real" >"$out" ;;
    cut-half) head -c $(($(stat -c %s "$real") / 2)) "$real" >"$out" ;;
    cut-last-byte) head -c $(($(stat -c %s "$real") - 1)) "$real" >"$out" ;;
    not-a-datafile) cp "$game/track1.map" "$out" ;;
    # The whole file less its last entry, order kept.
    too-few-entries)
      cp "$real" "$out"
      local last
      last=$(dat -l "$out" | awk '$1 == "-" { name = $4 } END { print name }')
      dat -n0 "$out" -d "$last" >/dev/null
      ;;
  esac
}

# prepare FILE HOW: a game folder with the real files, then the one damage.
prepare() {
  rm -rf "$work/game" && mkdir "$work/game"
  # The game reads the files of its own folder: a copy of it, among links to the real files.
  for f in "$game"/*; do ln -s "$f" "$work/game/"; done
  rm "$work/game/gridrush" && cp "$game/gridrush" "$work/game/"
  damage "$1" "$2"
}

# run_case FILE HOW: the game refuses the folder with that one damage.
run_case() {
  prepare "$1" "$2"
  expect_data_file_refusal "$1 $2" "$work/game" || failures=$((failures + 1))
}

for file in $DATAFILES; do
  for how in empty cut-header cut-half cut-last-byte not-a-datafile too-few-entries; do
    run_case "$file" "$how"
  done
done
[ "$failures" -eq 0 ]
