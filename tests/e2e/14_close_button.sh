#!/usr/bin/env bash
# The window's close button (the window manager's WM_DELETE_WINDOW request) ends the game as EXIT
# does, with status 0 and nothing left running, from the title, the options menu, a race and the
# demonstration race.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "14 close button"
begin_journey
need_tracks 1

start_game
reach_title
expect_window_title Gridrush
close_window
expect_clean_end "the close button on the title"
pass "the close button on the title ended the game with status 0, nothing left running"

start_game
reach_menu
close_window
expect_clean_end "the close button in the options menu"
pass "the close button in the options menu ended the game with status 0"

start_game
reach_menu
start_race
wait_for_countdown 15 race 0,0,640,478 60
# Into the racing itself, past the countdown.
sleep 7
close_window
expect_clean_end "the close button in a race"
pass "the close button in a race ended the game with status 0"

start_game
wait_for 40 demo rows "$DIM" 238 239
close_window
expect_clean_end "the close button in the demonstration race"
pass "the close button in the demonstration race ended the game with status 0"
