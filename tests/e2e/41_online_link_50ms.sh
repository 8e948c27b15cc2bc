#!/usr/bin/env bash
# One lap between a host and a guest over an emulated link of 50 ms round trip (25 ms each way,
# +-5 ms of jitter) that loses 2 % of the frames: the same results and checksum on both machines
# and in racesim's replay, no desync, and neither player's car ever waited for the other's controls.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "41 online link 50ms"
. "$E2E_DIR/online.sh"
begin_online_journey link 25 5 2
race_over_link 8
for side in host guest; do
  [ "$(timing_of "$side" waited)" = 0 ] || online_fail "the $side's car waited for the other's controls"
done
pass "over 50 ms with jitter and 2 % loss: the same race on both and in racesim ($RACE_TICKS ticks);" \
  "neither car ever waited; $(on_time_figures)"
