#!/usr/bin/env bash
# START begins a one-player race: the countdown runs, then with F held and D pressed the car
# drives, the view scrolls over the track, "Lap 1/3" stands at the top left and the lap time runs.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "04 race"
begin_journey
need_tracks 1
start_game
reach_menu
start_race

# The full-screen view: its divider lies along the bottom rows; the countdown draws in the same
# colour above it, and racing starts once it has gone.
VIEW=0,0,640,478
wait_for_countdown 15 countdown "$VIEW" 60
ask rows "$LAST_SHOT" "$DIM" 478 479
pass "the race began with the countdown over the track, the divider along the bottom"
wait_for_racing 20 racing "$VIEW" 60
pass "the countdown is over"

LAP_BOX=$(hud_box 20)
TIME_BOX=$(hud_box 60)
lap=$(text_reference lap big 5 20 "Lap 1/3")
time_start=$(text_reference time big 5 60 "0'")
drive_player_1
first=$DRIVE_FIRST
second=$DRIVE_SECOND
pass "with F held the view scrolled: the track moved under the car"
for s in "$first" "$second"; do
  LAST_SHOT=$s
  ask shows_text "$s" "$lap" "$BRIGHT" "$LAP_BOX"
  ask shows_text "$s" "$time_start" "$BRIGHT" "$TIME_BOX" prefix
done
LAST_SHOT=$second
ask other_text "$first" "$second" "$TIME_BOX" "$BRIGHT"
pass "the HUD shows \"Lap 1/3\" and a lap time that runs"
