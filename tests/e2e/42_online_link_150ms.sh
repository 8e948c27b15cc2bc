#!/usr/bin/env bash
# One lap between a host and a guest over an emulated link of 150 ms round trip (75 ms each way,
# +-15 ms of jitter) that loses 2 % of the frames: the same results and checksum on both machines
# and in racesim's replay, and no desync; the race goes on by guessing the other player's controls.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "42 online link 150ms"
. "$E2E_DIR/online.sh"
begin_online_journey link 75 15 2
race_over_link 8
# The guest's keys change in the race (the host's from its first tick): the host guesses wrong then.
[ "$(timing_of host replayed)" -gt 0 ] || online_fail "the host never rolled back over 150 ms"
pass "over 150 ms with jitter and 2 % loss: the same race on both and in racesim ($RACE_TICKS ticks);" \
  "$(on_time_figures)"
