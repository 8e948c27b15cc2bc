#!/usr/bin/env bash
# EXIT in the options menu ends the process with exit status 0; the records screen, which would
# wait for button 1, is not shown.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "08 exit"
begin_journey
need_tracks 1
start_game
reach_menu

menu_select 11
expect exit-row matches "$(menu_reference exit-row 11)" "$MINIMAP_BOX"
tap f
await_exit "$GAME_PID" 20
[ "$EXIT_STATUS" = running ] && { snap still-running; fail "the game still runs 20 s after EXIT"; }
GAME_PID=""
[ "$EXIT_STATUS" = 0 ] || fail "EXIT ended the game with status $EXIT_STATUS, expected 0"
pass "EXIT ended the game with exit status $EXIT_STATUS"
