#!/usr/bin/env bash
# Three laps between a host and a guest over an emulated link of 200 ms each way (+-20 ms of
# jitter) that loses 10 % of the frames: the race finishes, with no desync and no lost connection,
# with the same results and checksum on both machines and in racesim's replay.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "44 online link 200ms"
. "$E2E_DIR/online.sh"
begin_online_journey link 200 20 10
race_over_link 8 3
pass "over 200 ms each way with jitter and 10 % loss: the same race on both and in racesim ($RACE_TICKS ticks);" \
  "$(on_time_figures)"
