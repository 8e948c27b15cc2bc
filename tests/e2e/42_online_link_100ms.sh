#!/usr/bin/env bash
# One lap between a host and a guest over an emulated link of 100 ms each way (+-10 ms of jitter)
# that loses 5 % of the frames: the same results and checksum on both machines and in racesim's
# replay, no desync and no lost connection; the race goes on by guessing the other player's
# controls, and goes back when a guess was wrong.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "42 online link 100ms"
. "$E2E_DIR/online.sh"
begin_online_journey link 100 10 5
race_over_link 8
# The guest's keys change in the race (the host's from its first tick): the host guesses wrong then.
[ "$(timing_of host replayed)" -gt 0 ] || online_fail "the host never rolled back over 100 ms"
pass "over 100 ms each way with jitter and 5 % loss: the same race on both and in racesim ($RACE_TICKS ticks);" \
  "$(on_time_figures)"
