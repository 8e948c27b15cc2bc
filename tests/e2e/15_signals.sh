#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the game as EXIT does, with status 0 and nothing left running:
# on the title, in the options menu, in a race; and SIGTERM sent at moments spread over the
# frames of a race, whose screen is being updated most of the time, never ends in an abort.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "15 signals"
begin_journey
need_tracks 1

# into_race: a fresh game in the racing of a one-player race.
into_race() {
  start_game
  reach_menu
  start_race
  wait_for_countdown 15 race 0,0,640,478 60
}

start_game
reach_title
kill -HUP "$GAME_PID"
expect_clean_end "SIGHUP on the title"
pass "SIGHUP on the title ended the game with status 0, nothing left running"

start_game
reach_menu
kill -INT "$GAME_PID"
expect_clean_end "SIGINT in the options menu"
pass "SIGINT in the options menu ended the game with status 0"

into_race
kill -TERM "$GAME_PID"
expect_clean_end "SIGTERM in a race"
pass "SIGTERM in a race ended the game with status 0"

# A frame is drawn every 33 ms; the offsets step through one frame in 11 ms strides.
for offset in 0.000 0.011 0.022; do
  into_race
  sleep "1$offset"
  kill -TERM "$GAME_PID"
  expect_clean_end "SIGTERM $offset s into a frame period of a race"
done
pass "SIGTERM at three moments across the frames of a race: status 0 every time"
