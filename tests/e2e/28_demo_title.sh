#!/usr/bin/env bash
# With --record, the title's demonstration race is written as a demo too; racesim replays it to
# the game's end (its track chosen by the generator the demo keeps), and --playdemo shows it again
# in split screen up to the records screen of its four cars.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "28 demo title"
. "$E2E_DIR/demos.sh"
begin_journey
need_tracks 1
start_game --record "$WORK/title.demo"
reach_title
wait_for 40 demo rows "$DIM" 238 239
snap demonstration
first=$LAST_SHOT
wait_for 10 moving changed "$first" 0,0,640,238 8192
tap Return
reach_title
await_demo_written 1
end_game
pass "the demonstration race, ended with Enter, was written to title.demo"

demo_agrees "$WORK/title.demo"
pass "racesim ran it again headless to the game's end"

play_demo_to_records "$WORK/title.demo" "$(records_reference records 4)"
pass "--playdemo showed it again and reached the records screen of its four cars"
