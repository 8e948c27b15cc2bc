#!/usr/bin/env bash
# With --record, a two-player race (F and Enter held, D and the right arrow steering) is written as
# a demo that racesim replays to the game's own end, and that --playdemo shows again in split
# screen up to the same records screen.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "27 demo two players"
. "$E2E_DIR/demos.sh"
begin_journey
need_tracks 1
start_game --record "$WORK/two.demo"
reach_menu
menu_select 3
menu_set 3 "2 PLAYERS" "1 PLAYER" "2 PLAYERS"
start_race

wait_for 15 split rows "$DIM" 238 239
wait_for_racing 20 racing 0,0,640,238 30
keys_down f Return
sleep 0.5
tap d
tap Right
snap driving
first=$LAST_SHOT
wait_for 5 driving-on changed "$first" 0,50,640,185 8192
keys_up f Return
hold_key Escape
RECORDS=$(records_reference records 2)
wait_for 15 records matches "$RECORDS"
await_demo_written 1
end_game
pass "the two-player race was written to two.demo"

demo_agrees "$WORK/two.demo"
pass "racesim ran it again headless to the game's end"

: >"$WORK/game.out"
start_game --playdemo "$WORK/two.demo"
wait_for 30 replay-split rows "$DIM" 238 239
wait_for 120 replayed-records matches "$RECORDS"
grep -q "^demo: the race ended as the demo says" "$WORK/game.out" || fail "the replay did not end as the demo"
tap f
await_exit "$GAME_PID" 20
[ "$EXIT_STATUS" = 0 ] || fail "the game that played the demo ended with status $EXIT_STATUS"
GAME_PID=""
pass "--playdemo showed it in split screen and reached the same records screen"
