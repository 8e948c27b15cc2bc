#!/usr/bin/env bash
# Start-up failures of the real executable: a missing datafile, or one holding the wrong kinds of
# entry, shows the data-file message and ends the program with status 255 (-1). A track file with
# a wrong signature raises "Invalid map type or version." once when it is chosen, and after Ok the
# menu works on, with the map it had. The box alone says so: only with --verbose does standard
# error name the file and its fault. (Missing race.dat and music.dat, and race.dat holding
# track.dat's entries, are the system test startup_failures.)
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "09 failures"
begin_journey
need_tracks 1 2

# damage CASE: the game folder's files as built, but for the case's fault.
damage() {
  link_game_folder
  case $1 in
    missing-track.dat) rm "$GAME/track.dat" ;;
    missing-bigpics.dat) rm "$GAME/bigpics.dat" ;;
    # Songs where fonts and pictures belong: the file loads, its entries are of the wrong kinds.
    bigpics.dat-holds-songs) rm "$GAME/bigpics.dat" && cp "$GAME_SOURCE/music.dat" "$GAME/bigpics.dat" ;;
  esac
}

for c in missing-track.dat missing-bigpics.dat bigpics.dat-holds-songs; do
  damage "$c"
  start_game
  text=$(wait_for_xmessage 15)
  snap "$c"
  case $text in
    *"Error loading data file."*) ;;
    *) fail "$c: expected the message \"Error loading data file.\", got: '$text'" ;;
  esac
  dismiss_xmessage
  await_exit "$GAME_PID" 15
  [ "$EXIT_STATUS" = 255 ] || fail "$c: exit status $EXIT_STATUS after the message, expected 255"
  GAME_PID=""
  ! grep -F -- ".dat: " "$WORK/game.out" || fail "$c: without --verbose the game wrote the lines above"
  pass "$c: \"Error loading data file.\" shown, exit status 255, nothing logged"
done

# A track 2 whose signature begins with a capital letter.
link_game_folder
rm "$GAME/track2.map"
{ printf 'R'; tail -c +2 "$GAME_SOURCE/track2.map"; } >"$GAME/track2.map"
start_game --verbose
reach_menu
menu_select 6
tap d
alert_text=$(text_reference alert-text builtin 0 0 "Invalid map type or version.")
wait_for 10 alert find_text "$alert_text" "$BRIGHT" 0,80,640,320
grep -qF 'track2.map: not a track map: the signature is not "racer"' "$WORK/game.out" ||
  fail "with --verbose the game did not name track2.map and its fault on standard error"
pass "choosing the broken track 2 raised the alert \"Invalid map type or version.\" and named the file"

hold_key Return
# Back in the menu with track 2 chosen; the map, and so the minimap, is still track 1's.
menu=$(menu_reference track-2-refused 6 6=2)
wait_for 10 alert-gone matches "$menu" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track1.map"
for i in 1 2 3 4 5; do
  sleep 0.3
  expect "no-second-alert" matches "$menu" "$MINIMAP_BOX"
done
pass "Ok closed the alert for good; the menu shows track 2 chosen and track 1's map kept"

press_down_once 6=2
pass "the menu answers the keys again"
