#!/usr/bin/env bash
# S moves the highlight down; D on TRACK TO LOAD shows track 2 and its minimap, A brings back
# track 1's.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "03 menu edit"
begin_journey
need_tracks 1 2
start_game
reach_menu

press_down_once
pass "S moved the highlight down from row 1, and the help line with it"

TRACKS=(1 2 3 4 5 6 7 8 9 10 11 12)
menu_select 6
menu_set 6 2 "${TRACKS[@]}"
expect track-2 matches "$(menu_reference track-2 6 6=2)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track2.map"
pass "D on TRACK TO LOAD shows track 2 and its minimap"

menu_set 6 1 "${TRACKS[@]}"
expect track-1 matches "$(menu_reference track-1 6)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track1.map"
pass "A brings back track 1 and its minimap"
