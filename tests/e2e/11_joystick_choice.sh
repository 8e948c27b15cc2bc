#!/usr/bin/env bash
# With no joystick attached, "Joystick2" chosen for player 1 keeps the player on W, A, S, D: in
# the race that follows the car drives with F held, Esc ends it, and F leaves the records screen
# for the menu. (On a joystick that is not there, the car would stand still and no key could
# leave the records.)
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "11 joystick choice"
begin_journey
need_tracks 1
start_game
reach_menu

CONTROLS=("Joystick1" "Joystick2" "Arrow keys, Enterto Go" "W,A,S,D, F to Go")
menu_select 4
menu_set 4 Joystick2 "${CONTROLS[@]}"
expect joystick2 matches "$(menu_reference joystick2 4 4=Joystick2)" "$MINIMAP_BOX"
pass "PLAYER 1 CONTROLS shows Joystick2"

start_race
VIEW=0,0,640,478
wait_for_countdown 15 countdown "$VIEW" 60
wait_for_racing 20 racing "$VIEW" 60
drive_player_1
pass "with no joystick attached, F drove player 1's car: the track moved under it"

hold_key Escape
wait_for 15 records matches "$(records_reference records 2)"
pass "Esc ended the race for the records screen"
tap f
wait_for 15 menu-again matches "$(menu_reference menu-again 1 4=Joystick2)" "$MINIMAP_BOX"
pass "F left the records screen for the options menu"
