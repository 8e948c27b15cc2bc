#!/usr/bin/env bash
# Two machines race one lap: a host and a guest on a bridge, each with its own screen and keys.
# Both end with the results and the state checksum that racesim finds replaying both players'
# recorded controls; both show the records screen, which the host's player 1 leaves for both; the
# host's game ending ends the guest's online race with a message, and both end cleanly on SIGTERM.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "40 online race"
. "$E2E_DIR/online.sh"
begin_online_journey bridge

start_side host "${HOST_OPTION[@]}" --record "$WORK/host.demo"
start_side guest --join "$(join_target)" --record "$WORK/guest.demo"
race_one_lap 8
expect_same_race
release_keys
pass "both games and racesim agree on the race: $RACE_TICKS ticks, the same results and checksum"

RECORDS=$(reference records <<<"blit records_background 0 0")
WAITING=$(reference waiting <<<"blit menu_background 0 0")
on_side guest
wait_for 15 guest-records matches "$RECORDS" 0,90,640,390
on_side host
wait_for 15 host-records matches "$RECORDS" 0,90,640,390
hold_key f
wait_for 15 host-menu menu_row "$BRIGHT" "$DIM"
on_side guest
wait_for 15 guest-waiting matches "$WAITING" 150,90,490,330
pass "the host's F left both records screens: the host's menu and the guest's waiting screen"

stop_side host
wait_line "$GUEST_OUT" "online: .*(left|lost|heard)" 15 >/dev/null
stop_side guest
pass "the host's end reached the guest; SIGTERM ended both with status 0"
