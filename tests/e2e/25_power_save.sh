#!/usr/bin/env bash
# --power-save plays the game on its resting loop: the title, the options menu and its keys, and a
# race that counts down and drives as in the game's own loop.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "25 power save"
begin_journey
need_tracks 1
start_game --power-save

reach_menu
press_down_once
pass "the title and the options menu, which answers the keys"

start_race
VIEW=0,0,640,478
wait_for 15 countdown count "$DIM" "$VIEW" 20
wait_for_racing 20 racing "$VIEW" 60
drive_player_1
pass "the race counts down, and with F held the view scrolls over the track"
kill -TERM "$GAME_PID"
expect_clean_end "SIGTERM"
