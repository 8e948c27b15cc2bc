#!/usr/bin/env bash
# A player's own track: the installed game started in a folder that holds a track1.map of its own
# (here a copy of track 5) loads that map as track 1 (the menu's minimap shows the map the race
# runs on), and the installed tracks as the others.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "18 own track"
begin_journey
need_tracks 1 2 5
prefix=$WORK/prefix
cmake --install "$E2E_BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install failed"; }
mine=$WORK/mine
mkdir -p "$mine"
cp "$GAME_SOURCE/track5.map" "$mine/track1.map"
cmp -s "$mine/track1.map" "$prefix/share/games/gridrush/track1.map" && fail "track 5 is track 1"

start_program "$mine" "$prefix/games/gridrush"
reach_menu
ask minimap "$LAST_SHOT" "$mine/track1.map"
pass "track 1 is the working directory's own map"

TRACKS=(1 2 3 4 5 6 7 8 9 10 11 12)
menu_select 6
menu_set 6 2 "${TRACKS[@]}"
expect track-2 matches "$(menu_reference track-2 6 6=2)" "$MINIMAP_BOX"
ask minimap "$LAST_SHOT" "$prefix/share/games/gridrush/track2.map"
pass "track 2, which the working directory lacks, is the installed one"
