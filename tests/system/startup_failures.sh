#!/usr/bin/env bash
# The real executable refuses missing and foreign datafiles with the data-file message and status -1.
set -u
build=$1
. "$(dirname "$0")/../lib/xsession.sh"
game=$build/game
for f in gridrush race.dat track.dat bigpics.dat music.dat; do
  [ -e "$game/$f" ] || { echo "FAIL: $game/$f has not been built"; exit 1; }
done
start_xvfb || exit 1
work=$(mktemp -d)
failures=0

# prepare CASE: a game folder with the real files, then the case's damage
prepare() {
  rm -rf "$work/game" && mkdir "$work/game"
  # The game reads the files of its own folder: a copy of it, among links to the real files.
  for f in "$game"/*; do ln -s "$f" "$work/game/"; done
  rm "$work/game/gridrush" && cp "$game/gridrush" "$work/game/"
  case $1 in
    missing-race) rm "$work/game/race.dat" ;;
    missing-music) rm "$work/game/music.dat" ;;
    wrong-kind) rm "$work/game/race.dat" && cp "$game/track.dat" "$work/game/race.dat" ;;
  esac
}

for c in missing-race missing-music wrong-kind; do
  prepare "$c"
  expect_data_file_refusal "$c" "$work/game" || failures=$((failures + 1))
done
rm -rf "$work"
[ "$failures" -eq 0 ]
