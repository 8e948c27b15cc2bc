#!/usr/bin/env bash
# One joystick, and the whole game on it: button 0 leaves the title, the stick's axis 1 moves the
# menu and its axis 0 changes a value, button 0 starts the race; held left with button 0 from
# before the start, the stick drives player 1's car round through checkpoint 1 and back into the
# start box, and the car finishes its one lap; Esc abandons the race, and button 0 leaves the
# records screen for the menu.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "31 joystick one"
. "$E2E_DIR/joystick.sh"
begin_journey
need_tracks 1
# Track 1 of this game folder is the circle track: the game reads the map of its working folder.
rm -f "$GAME/track1.map"
write_circle_track "$GAME/track1.map"
menu_on_stick 1
pass "button 0 left the title for the menu, which names the joystick"
# Button 1 is read like the others and does nothing anywhere.
stick_tap 0 1
sleep 0.3
expect button-1-does-nothing matches "$(menu_reference menu 1)" "$MINIMAP_BOX"
pass "button 1 does nothing in the menu"

menu_select 8
menu_set 8 1 1 2 3
pass "axis 1 moved the highlight to AMOUNT OF LAPS and axis 0 set it to 1"
menu_select 0
stick_tap 0 0

VIEW=0,0,640,478
wait_for_countdown 15 countdown "$VIEW" 60
pass "button 0 on START began the race"
# Held before the start, so that the car sets off on the same tick as the computer car.
stick_axis 0 "$STICK_X" "$AXIS_MIN"
stick_button 0 0 1
wait_for_racing 20 racing "$VIEW" 60
finished=$(text_reference finished big 300 20 "car 1 Finished")
wait_for 20 finished shows_text "$finished" "$BRIGHT" "$(text_box big 300 20 "car 1 Finished")"
pass "held left with button 0, the stick drove the car through checkpoint 1 and round its lap: \"car 1 Finished\""
stick_button 0 0 0
stick_axis 0 "$STICK_X" 0

hold_key Escape
wait_for 15 records matches "$(records_reference records 2 1)" "$(records_best_lap_box 1)"
pass "Esc ended the race for the records screen: car 1 won, car 2 did not finish"
stick_tap 0 0
wait_for 15 menu-again matches "$(menu_reference menu-again 1 8=1)" "$MINIMAP_BOX"
pass "button 0 left the records screen for the menu"
