#!/usr/bin/env bash
# Faults of the other machine, on a bridge: a guest that sends a damaged message and one that falls
# silent are dropped, with a message, while the host's menu runs on; a guest killed in the middle of
# a race ends the host's online race with a message and brings the host back to its menu; a guest
# that leaves the race with Esc ends it on both, and waits for the host again; a guest that keeps
# the link but sends no controls leaves the host's race waiting, which Esc leaves and which ends
# on its own after 10 s. Nothing hangs, and SIGTERM still ends the host with status 0.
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

# A guest killed mid-race: the host hears nothing more and, past the outage a race waits out,
# ends its race with a message.
start_side guest --join "$(join_target)"
wait_line "$HOST_OUT" "^online: a guest joined" 30 >/dev/null
menu_select 0
hold_key f
wait_line "$GUEST_OUT" "^online: race on track" 20 >/dev/null
sleep 3
kill -KILL "$GUEST_PID"
wait "$GUEST_PID" 2>/dev/null
GUEST_PID=""
# A race waits out an outage of up to 10 s before it calls the link lost.
wait_line "$HOST_OUT" "^online: (Nothing heard from the other game for 10 seconds|The connection to the other game was lost)" 15 >/dev/null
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

stop_side guest

# A guest that keeps the link alive but sends no controls: the host's race waits, Esc leaves the
# wait at once, and a wait left alone ends the race with a message once it has lasted 10 s.
stalled_guest() {
  local joined
  joined=$(grep -c '^online: a guest joined' "$HOST_OUT")
  (cd "$GUEST_DIR" && exec $(run_in_prefix guest) "$PEER" stall "$HOST_IP" "$ONLINE_PORT" >"$WORK/stall.out" 2>&1) &
  STALL_PID=$!
  local deadline=$((SECONDS + 30))
  until [ "$(grep -c '^online: a guest joined' "$HOST_OUT")" -gt "$joined" ]; do
    [ "$SECONDS" -lt "$deadline" ] || online_fail "the stalling guest never joined"
    sleep 0.2
  done
  on_side host
  menu_select 0
  hold_key f
  wait_line "$WORK/stall.out" "^race started" 20 >/dev/null
}
stalled_guest
sleep 2
on_side host
hold_key Escape 0.5
wait_line "$HOST_OUT" "^online: You left the online race" 5 >/dev/null
wait "$STALL_PID" || online_fail "the stalling guest was not told the race ended: $(cat "$WORK/stall.out")"
wait_for 15 menu-after-leaving-a-wait menu_row "$BRIGHT" "$DIM"
pass "Esc left a race waiting for a guest that sends no controls"

stalled_guest
SECONDS_AT_START=$SECONDS
wait_line "$HOST_OUT" "^online: No controls from the other game for 10 seconds: race ended" 25 >/dev/null
[ $((SECONDS - SECONDS_AT_START)) -ge 9 ] || online_fail "the wait ended before its 10 seconds"
wait "$STALL_PID" || online_fail "the stalling guest was not told the race ended: $(cat "$WORK/stall.out")"
wait_for 15 menu-after-a-stalled-guest menu_row "$BRIGHT" "$DIM"
pass "a guest that sent no controls for 10 s: the host's race ended with a message, back to its menu"

stop_side host
pass "SIGTERM ended the host and the guest with status 0"
