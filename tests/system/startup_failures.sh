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
  for f in "$game"/*; do ln -s "$f" "$work/game/"; done
  case $1 in
    missing-race) rm "$work/game/race.dat" ;;
    missing-music) rm "$work/game/music.dat" ;;
    wrong-kind) rm "$work/game/race.dat" && cp "$game/track.dat" "$work/game/race.dat" ;;
  esac
}

for c in missing-race missing-music wrong-kind; do
  prepare "$c"
  (cd "$work/game" && exec ./gridrush >"$work/$c.out" 2>&1) &
  pid=$!
  text=$(wait_for_xmessage 15)
  case $text in
    *"Error loading data file."*) ;;
    *) echo "FAIL $c: expected the data-file message, got: '$text'"; failures=$((failures + 1)) ;;
  esac
  dismiss_xmessage
  await_exit "$pid" 10
  status=$EXIT_STATUS
  if [ "$status" != 255 ]; then
    echo "FAIL $c: exit status $status, expected 255"
    kill "$pid" 2>/dev/null
    failures=$((failures + 1))
  else
    echo "ok $c: message shown, exit status 255"
  fi
  box=$(xmessage_on_display) && kill "$box"
done
rm -rf "$work"
[ "$failures" -eq 0 ]
