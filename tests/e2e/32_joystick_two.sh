#!/usr/bin/env bash
# Two joysticks. "Joystick2" chosen for player 1 puts the one player's car on the second stick:
# the first stick's button leaves it standing, the second's drives it, and the second stick then
# runs the records screen and the menu. In a two-player race with player 1 on "Joystick1" and
# player 2 on "Joystick2", each car answers its own stick only. The first stick unplugged in the
# middle of that race: the game runs on, the second stick still drives, and Esc on the keyboard
# still ends the race; the close button ends the game cleanly.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "32 joystick two"
. "$E2E_DIR/joystick.sh"
begin_journey
need_tracks 1
# Track 1 of this game folder is the patchwork field: there a view that moved always shows it.
rm -f "$GAME/track1.map"
write_patchwork_track "$GAME/track1.map"
menu_on_stick 2

CONTROLS=("Joystick1" "Joystick2" "Arrow keys, Enterto Go" "W,A,S,D, F to Go")
menu_select 4
menu_set 4 Joystick2 "${CONTROLS[@]}"
menu_select 0
stick_tap 0 0

VIEW=0,0,640,478
# The view below the heads-up texts, where only the cars change while it stands still: two cars,
# each at two places, cover at most 4,096 pixels; a scrolling view changes far more.
FIELD=0,100,640,370
CARS_SHARE=4096
wait_for_countdown 15 countdown "$VIEW" 60
wait_for_racing 20 racing "$VIEW" 60
# The car rolls off the grid at its starting speed; let it come to rest first.
sleep 1.5

# drive_and_look STICK NAME SECONDS [AREA LEAST]: holds STICK's button 0 and takes a screenshot
# SECONDS after the press, SHOT_A, and another 1.5 s later, SHOT_B. With AREA and LEAST, SHOT_B is
# the first screenshot from then on in which at least LEAST pixels of AREA have changed since
# SHOT_A, taken within three seconds.
drive_and_look() {
  stick_button "$1" 0 1
  sleep "$3"
  snap "$2"
  SHOT_A=$LAST_SHOT
  sleep 1.5
  if [ $# -ge 5 ]; then
    wait_for 3 "$2-on" changed "$SHOT_A" "$4" "$5"
  else
    snap "$2-on"
  fi
  SHOT_B=$LAST_SHOT
}

drive_and_look 0 first-stick 0.5
stick_button 0 0 0
ask still "$SHOT_A" "$SHOT_B" "$FIELD" "$CARS_SHARE"
pass "the first stick's button leaves player 1's car standing"
drive_and_look 1 second-stick 0.5 "$FIELD" 20480
stick_button 1 0 0
pass "with \"Joystick2\" chosen, the second stick drives player 1's car"

hold_key Escape
wait_for 15 records matches "$(records_reference records 2)"
stick_tap 0 0
sleep 0.5
expect still-records matches "$(records_reference records 2)"
stick_tap 1 0
MENU_HINT=$JOYSTICK_HINT_2
menu_with_stick 1
wait_for 15 menu-on-second matches "$(menu_reference menu-on-second 1 4=Joystick2)" "$MINIMAP_BOX"
pass "the records screen is left with the second stick's button only, and the menu is now the second stick's"

menu_select 3
menu_set 3 "2 PLAYERS" "1 PLAYER" "2 PLAYERS"
menu_select 4
menu_set 4 Joystick1 "${CONTROLS[@]}"
menu_select 5
menu_set 5 Joystick2 "${CONTROLS[@]}"
menu_select 0
stick_tap 1 0

TOP=0,50,640,185
BOTTOM=0,290,640,185
wait_for 15 split rows "$DIM" 238 239
wait_for_countdown 15 countdown-two 0,0,640,238 30
wait_for_racing 20 racing-two 0,0,640,238 30
sleep 1.5
# The cars start side by side, touching, and once racing they push each other along, both views
# moving, until one drives off. Player 1 sets off in a curve to the right, away from player 2's car
# on its left (however long the stick stays over, the curve leads away before it can come round);
# the push it gives player 2's car as they part is over within a second. It drives on and coasts
# to a stop; then player 2 drives straight on.
stick_button 0 0 1
stick_axis 0 "$STICK_X" "$AXIS_MAX"
sleep 0.5
stick_axis 0 "$STICK_X" 0
drive_and_look 0 top-car 1 "$TOP" 8192
stick_button 0 0 0
ask still "$SHOT_A" "$SHOT_B" "$BOTTOM" "$CARS_SHARE"
pass "the first stick drives player 1's car alone: the top view scrolls, the bottom one stands"
# Player 1's car coasts for under two seconds before it stands again.
sleep 2.5
drive_and_look 1 bottom-car 0.5 "$BOTTOM" 8192
stick_button 1 0 0
ask still "$SHOT_A" "$SHOT_B" "$TOP" "$CARS_SHARE"
pass "the second stick drives player 2's car alone: the bottom view scrolls, the top one stands"

# Turning shows the second stick still steering, in its view beside the heads-up texts and the
# place badge, whether player 2's car still coasts or already stands.
unplug_stick 0
sleep 1
snap unplugged
SHOT_A=$LAST_SHOT
stick_axis 1 "$STICK_X" "$AXIS_MAX"
sleep 0.5
stick_axis 1 "$STICK_X" 0
sleep 0.3
snap unplugged-turned
game_running || fail "the game ended when the first stick was unplugged"
ask changed "$SHOT_A" "$LAST_SHOT" 120,240,480,240 200
pass "with the first stick unplugged the game runs on and the second stick still steers"
hold_key Escape
wait_for 15 records-two matches "$(records_reference records-two 2)"
pass "Esc on the keyboard still ends the race"
close_window
expect_clean_end "the close button on the records screen"
pass "the close button ended the game with status 0, nothing left running"
