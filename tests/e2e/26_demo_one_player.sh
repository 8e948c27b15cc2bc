#!/usr/bin/env bash
# With --record, a one-player race driven with real keys on the real timer is written as a demo,
# and so is the next race of the run, under its own name; racesim replays both headless and finds
# the game's end in them; --playdemo shows the first again and reaches the same records screen,
# and --timedemo draws it flat out.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "26 demo one player"
. "$E2E_DIR/demos.sh"
begin_journey
need_tracks 1
start_game --record "$WORK/race.demo"
reach_menu
start_race

wait_for_racing 20 racing 0,0,640,478 60
drive_player_1
hold_key Escape
RECORDS=$(records_reference records 2)
wait_for 15 records matches "$RECORDS"
await_demo_written 1
pass "the race driven with F and D and left with Esc was written to race.demo"

tap f
wait_for 15 menu-again matches "$(menu_reference menu-again 1)" "$MINIMAP_BOX"
start_race
wait_for 15 countdown count "$DIM" 0,0,640,478 20
hold_key Escape
wait_for 15 records-again matches "$RECORDS"
await_demo_written 2
[ -s "$WORK/race.demo.2" ] || fail "the second race's demo is not race.demo.2"
end_game
pass "the second race of the run went to race.demo.2, the first kept"

demo_agrees "$WORK/race.demo"
demo_agrees "$WORK/race.demo.2"
pass "racesim ran both races again headless, tick for tick, to the games' ends"

play_demo_to_records "$WORK/race.demo" "$RECORDS"
pass "--playdemo showed the race again and reached the same records screen; F ended the game"

# --timedemo draws the same race flat out: a frame for each of its ticks, then it ends by itself.
: >"$WORK/game.out"
start_game --timedemo "$WORK/race.demo"
await_exit "$GAME_PID" 60
[ "$EXIT_STATUS" = 0 ] || fail "--timedemo ended with status $EXIT_STATUS"
GAME_PID=""
ticks=$(awk '$1 == "ticks" { print $2; exit }' "$WORK/race.demo")
grep -qE "^timedemo: frames $ticks seconds [0-9.]+ fps [0-9.]+ median [0-9.]+ ms p95 [0-9.]+ ms p99 [0-9.]+ ms$" \
  "$WORK/game.out" || fail "--timedemo did not report a frame for each of the $ticks ticks"
grep -q "^demo: the race ended as the demo says" "$WORK/game.out" || fail "the timed race did not end as the demo"
pass "--timedemo drew the race's $ticks ticks flat out and said how fast"
