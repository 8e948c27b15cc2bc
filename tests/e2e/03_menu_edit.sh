#!/usr/bin/env bash
# Down moves the highlight to the next row; right on TRACK TO LOAD shows track 2 and its minimap,
# left brings back track 1's.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "03 menu edit"
begin_journey
need_tracks 1 2
start_game
reach_menu

tap s
wait_for 5 down matches "$(menu_reference down 2)" "$MINIMAP_BOX"
pass "S moved the highlight from row 1 to row 2 and the help line with it"

menu_select 6
tap d
wait_for 5 track-2 matches "$(menu_reference track-2 6 6=2)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track2.map"
pass "D on TRACK TO LOAD shows track 2 and its minimap"

tap a
wait_for 5 track-1 matches "$(menu_reference track-1 6)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$GAME/track1.map"
pass "A brings back track 1 and its minimap"
