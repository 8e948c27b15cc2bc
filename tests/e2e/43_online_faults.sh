#!/usr/bin/env bash
# Faults of the other machine, on a bridge: a guest that sends a damaged message and one that falls
# silent are dropped, with a message, while the host's menu runs on; a guest killed in the middle of
# a race ends the host's online race with a message and brings the host back to its menu; a guest
# that leaves the race with Esc ends it on both, and waits for the host again. Nothing hangs, and
# SIGTERM still ends the host with status 0.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "43 online faults"
. "$E2E_DIR/online.sh"
begin_online_journey bridge
PEER=$E2E_BUILD/tests/e2e/e2e_net_peer
[ -x "$PEER" ] || online_fail "$PEER has not been built"

start_side host "${HOST_OPTION[@]}"
on_side host
reach_title 30
hold_key Return
wait_for 15 menu menu_row "$BRIGHT" "$DIM"

answer=$(cd "$GUEST_DIR" && run_in guest "$PEER" garbage "$HOST_IP" "$ONLINE_PORT") ||
  online_fail "the host kept a guest that sent a damaged message: $answer"
wait_line "$HOST_OUT" "^online: The other game sent a damaged message" 5 >/dev/null
answer=$(cd "$GUEST_DIR" && run_in guest "$PEER" silent "$HOST_IP" "$ONLINE_PORT") ||
  online_fail "the host kept a silent guest: $answer"
wait_line "$HOST_OUT" "^online: (Nothing heard from the other game for 5 seconds|The connection to the other game was lost)" 5 >/dev/null
on_side host
wait_for 5 menu-after-faults menu_row "$BRIGHT" "$DIM"
pass "a guest sending a damaged message and a silent guest were dropped, the host's menu runs on"

# A guest killed mid-race: the host hears nothing more and ends its race with a message.
start_side guest --join "$(join_target)"
wait_line "$HOST_OUT" "^online: a guest joined" 30 >/dev/null
menu_select 0
hold_key f
wait_line "$GUEST_OUT" "^online: race on track" 20 >/dev/null
sleep 3
kill -KILL "$GUEST_PID"
wait "$GUEST_PID" 2>/dev/null
GUEST_PID=""
wait_line "$HOST_OUT" "^online: (Nothing heard|The connection to the other game was lost)" 12 >/dev/null
on_side host
wait_for 15 menu-after-lost-guest menu_row "$BRIGHT" "$DIM"
pass "a guest killed in the race: the host said so and came back to its menu"

# A guest that leaves with Esc: both say so; the guest waits for the host again.
start_side guest --join "$(join_target)"
wait_line "$HOST_OUT" "^online: a guest joined" 30 >/dev/null
sleep 0.5
on_side host
menu_select 0
hold_key f
wait_line "$GUEST_OUT" "^online: race on track" 20 >/dev/null
sleep 3
on_side guest
hold_key Escape 0.5
wait_line "$GUEST_OUT" "^online: You left the online race" 10 >/dev/null
wait_line "$HOST_OUT" "^online: The other player left the race" 10 >/dev/null
on_side host
wait_for 15 menu-after-guest-left menu_row "$BRIGHT" "$DIM"
pass "a guest that left with Esc: both said so, the host came back to its menu"

stop_side host
stop_side guest
pass "SIGTERM ended the host and the guest with status 0"
