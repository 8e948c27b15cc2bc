#!/usr/bin/env bash
# What the link does to a race, on a bridge: a flood of empty datagrams from an address that is not
# the peer's, in the host's menu and in the race, ends neither; the link cut for 4 seconds in the
# middle of the race stops it, which goes on when the link is back and finishes as racesim replays
# it on both machines.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "45 online outage"
. "$E2E_DIR/online.sh"
begin_online_journey bridge
[ "$IN_NAMESPACES" = 1 ] || { echo "ok $JOURNEY: skipped, cutting the link needs network namespaces"; exit 0; }
PEER=$E2E_BUILD/tests/e2e/e2e_net_peer
[ -x "$PEER" ] || online_fail "$PEER has not been built"
# From the guest's machine, but another port: to ENet, another address.
flood() { run_in guest "$PEER" empty "$HOST_IP" "$ONLINE_PORT" "$1" "$2" >/dev/null; }
still_together() {
  [ "$(grep -c '^online: a guest joined' "$HOST_OUT")" = 1 ] && ! grep -qE "lost|Nothing heard" "$HOST_OUT" "$GUEST_OUT" ||
    online_fail "$1"
}

start_side host "${HOST_OPTION[@]}" --record "$WORK/host.demo"
start_side guest --join "$(join_target)" --record "$WORK/guest.demo"
host_menu_with_guest
# Eight seconds of 300 empty datagrams a second: longer than the menu's silence limit.
flood 2400 300 || online_fail "the flood could not be sent"
sleep 1
still_together "empty datagrams from a third address parted the host's menu and the guest"
pass "8 s of 300 empty datagrams a second from a third address: host and guest still connected"

# The race: 10 s of 100 empty datagrams a second from its start, and the link cut for 4 s from 3 s
# in (a gap far longer than the race guesses ahead over); the guest drives off once car 0 is away.
(
  wait_line "$HOST_OUT" "^online: race on track" 30 >/dev/null
  flood 1000 100 &
  sleep 3
  cut_link host 4
  wait $! || online_fail "the flood in the race could not be sent"
) &
OUTAGE=$!
start_race_from_menu 12
wait "$OUTAGE" || online_fail "the outage could not be made"
expect_same_race
release_keys
still_together "the outage or the flood ended the race"
for side in host guest; do
  awk -v w="$(waited_seconds "$side")" 'BEGIN { exit !(w >= 3.5) }' ||
    online_fail "the $side's race waited $(waited_seconds "$side") s through an outage of 4 s"
done
pass "a race through empty datagrams and a 4 s outage: it waited, went on and finished, the same on" \
  "both and in racesim ($RACE_TICKS ticks); $(on_time_figures)"
stop_side host
stop_side guest
