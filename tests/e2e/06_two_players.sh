#!/usr/bin/env bash
# Two players: the split screen shows two views, each with its HUD, the divider between them, and
# each view follows its own car (player 1 on F, player 2 on Enter).
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "06 two players"
begin_journey
need_tracks 1
start_game
reach_menu

menu_select 3
menu_set 3 "2 PLAYERS" "1 PLAYER" "2 PLAYERS"
expect two-players matches "$(menu_reference two-players 3 "3=2 PLAYERS")" "$MINIMAP_BOX"
start_race

TOP=0,0,640,238
BOTTOM=0,240,640,240
wait_for 15 split rows "$DIM" 238 239
pass "the race is split: the divider lies on rows 238 and 239"
wait_for_racing 20 racing "$TOP" 30
ask count "$LAST_SHOT" "$DIM" "$BOTTOM" 0 0
# The race fades in while its countdown runs: the texts are at their full colour once it is done.
wait_for 10 lap-top shows_text "$(text_reference lap-top big 5 10 "Lap 1/3")" "$BRIGHT" "$(hud_box 10)"
ask shows_text "$LAST_SHOT" "$(text_reference lap-bottom big 5 250 "Lap 1/3")" "$BRIGHT" "$(hud_box 250)"
pass "each view shows its own \"Lap 1/3\""

keys_down f Return
sleep 1.5
snap driving
first=$LAST_SHOT
sleep 1.5
# A view that stood still would change only where its two cars moved (at most four 32 x 32 car
# pictures, 4,096 pixels); a view that scrolls changes far more, though the asphalt repeats every
# cell and a wide road shows little else, so twice the cars' share is the bar. A view that has
# moved by whole cells, or nearly, can look as it did: the cars drive on, and later screenshots
# find each view at another offset.
wait_for 3 driving-on changed "$first" 0,50,640,185 8192
wait_for 3 driving-on-below changed "$first" 0,290,640,185 8192
keys_up f Return
pass "both views scrolled after their cars"
