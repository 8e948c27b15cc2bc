#!/usr/bin/env bash
# Enter leaves the title for the options menu: its background, the twelve labels with row 1
# highlighted and the default values, the help line, the hint for W,A,S,D, and track 1's minimap.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "02 menu"
begin_journey
need_tracks 1
start_game

reach_menu
ask minimap "$LAST_SHOT" "$GAME/track1.map"
pass "Enter opened the options menu as drawn from its rules, with the minimap of track 1"
