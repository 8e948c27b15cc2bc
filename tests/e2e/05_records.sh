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

wait_for 15 countdown count "$DIM" 0,0,640,478 20
hold_key Escape

records_scene() {
  local i x=(10 210 410 10 210 410) heading_y=(100 100 100 210 210 210) wins_y=(120 120 120 240 240 240)
  echo "blit records_background 0 0"
  for i in 0 1 2 3 4 5; do
    echo "text big ${x[$i]} ${heading_y[$i]} 6 P$((i + 1)) RECORD"
    echo "text big ${x[$i]} ${wins_y[$i]} 25  0"
  done
  # The default race: two cars, player 1 and one computer car.
  for i in 0 1; do
    echo "text big 5 $((290 + 32 * i)) 3 Car$((i + 1)) Ranking 0"
    echo "text big 280 $((290 + 32 * i)) 3 Best Lap 9'59''99''"
  done
}
wait_for 15 records matches "$(records_scene | reference records)"
pass "Esc ended the race; the records screen shows no wins and both cars at 9'59''99"

tap f
wait_for 15 menu-again matches "$(menu_reference menu-again 1)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track1.map"
pass "F left the records for the options menu, row 1 highlighted and track 1 loaded again"
