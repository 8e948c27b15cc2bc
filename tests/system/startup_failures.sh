#!/usr/bin/env bash
# The real executable refuses missing and foreign datafiles with the data-file message and status -1;
# with --verbose it says on standard error which file and why, and without it it prints nothing.
set -u
build=$1
. "$(dirname "$0")/../lib/xsession.sh"
game=$build/game
for f in gridrush race.dat track.dat bigpics.dat music.dat; do
  [ -e "$game/$f" ] || { echo "FAIL: $game/$f has not been built"; exit 1; }
done
start_xvfb || exit 1
work=$(mktemp -d)
# A crash keeps its core dump and program here, after the work folder has gone.
export CRASH_DIR=$build/crashes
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

# Each case and what standard error says of it with --verbose, beside the message box's own one line;
# without the option the box alone says it.
while read -r c says; do
  prepare "$c"
  if ! expect_data_file_refusal "$c" "$work/game" --verbose; then
    failures=$((failures + 1))
  elif ! grep -qF -- "$says" "$work/game.out"; then
    echo "FAIL $c: standard error does not say '$says'"
    failures=$((failures + 1))
  fi
  if ! expect_data_file_refusal "$c, nothing logged" "$work/game"; then
    failures=$((failures + 1))
  elif grep -F -- "${says%% *}" "$work/game.out"; then
    echo "FAIL $c: without --verbose the game wrote the lines above"
    failures=$((failures + 1))
  fi
done <<'CASES'
missing-race race.dat: missing
missing-music music.dat: missing
wrong-kind race.dat: damaged: entry 0: a PAL where the game needs a BMP
CASES
rm -rf "$work"
[ "$failures" -eq 0 ]
