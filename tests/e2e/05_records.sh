#!/usr/bin/env bash
# Esc during the countdown ends the race and the records screen appears: no wins, both cars
# unplaced with the untouched best lap 9'59''99; F (player 1's button 1) returns to the menu.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "05 records"
begin_journey
need_tracks 1
start_game
reach_menu
start_race

wait_for_countdown 15 countdown 0,0,640,478 60
hold_key Escape

# The default race: two cars, player 1 and one computer car.
wait_for 15 records matches "$(records_reference records 2)"
pass "Esc ended the race; the records screen shows no wins and both cars at 9'59''99"

tap f
wait_for 15 menu-again matches "$(menu_reference menu-again 1)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track1.map"
pass "F left the records for the options menu, row 1 highlighted and track 1 loaded again"
