#!/usr/bin/env bash
# The players' default devices by the number of joysticks plugged in: with none, player 1 is on
# W, A, S, D; with one or with two, on the first joystick. The menu's navigation hint names player
# 1's device, and only that device moves the menu. Every start is free of message boxes: the
# joystick driver comes up, and no stick asks to be calibrated (the library's Linux driver never
# asks; see joystick_standin.cpp). Player 2's start-up device shows only with no joystick (the
# arrow keys, journey 06): with one or two, PLAYER 2 CONTROLS left at "Joystick1" puts player 2 on
# the first stick whatever the default was, and "Joystick2" on the second (journey 32).
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "30 joystick defaults"
. "$E2E_DIR/joystick.sh"
begin_journey
need_tracks 1

for sticks in 0 1 2; do
  attach_joysticks "$sticks"
  start_game_with_joysticks
  reach_title
  no_message_box
  hold_key Return
  if [ "$sticks" -eq 0 ]; then MENU_HINT=$WASD_HINT; else MENU_HINT=$JOYSTICK_HINT_1; fi
  wait_for 15 "menu-$sticks-sticks" matches "$(menu_reference "menu-$sticks" 1)" "$MINIMAP_BOX"
  pass "with $sticks joystick(s) the menu says: $MENU_HINT"
  if [ "$sticks" -gt 0 ]; then
    # W, A, S, D belong to nobody now: S leaves the highlight where it is; the stick moves it.
    tap s
    sleep 0.3
    expect "s-does-nothing-$sticks" matches "$(menu_reference "menu-$sticks" 1)" "$MINIMAP_BOX"
    stick_push 0 "$STICK_Y" "$AXIS_MAX"
    wait_for 5 "stick-moves-$sticks" matches "$(menu_reference "menu-$sticks-down" 2)" "$MINIMAP_BOX"
    pass "with $sticks joystick(s) the first stick moves the menu and S does not"
    if [ "$sticks" -eq 2 ]; then
      stick_push 1 "$STICK_Y" "$AXIS_MAX"
      sleep 0.3
      expect second-stick-does-nothing matches "$(menu_reference "menu-$sticks-down" 2)" "$MINIMAP_BOX"
      pass "the second stick does not move the menu"
    fi
  fi
  end_game
  for n in $(seq 0 $((sticks - 1))); do unplug_stick "$n"; done
  rm -rf "$JOYSTICK_DIR"
done
