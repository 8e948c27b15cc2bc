#!/usr/bin/env bash
# A lobby over an emulated link of 300 ms each way that loses 5 % of the frames: the link is cut
# while the guest waits in the host's menu, long enough for both games to give the connection up,
# and comes back. Both say the connection was lost, both say the guest joined again within
# seconds of the link's return, and they agree on it: the host's START starts the race on both.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "47 online lobby drop"
. "$E2E_DIR/online.sh"
begin_online_journey link 300 0 5

start_side host "${HOST_OPTION[@]}"
start_side guest --join "$(join_target)"
on_side host
reach_title 30
hold_key Return
wait_for 15 menu menu_row "$BRIGHT" "$DIM"
wait_line "$HOST_OUT" "^online: a guest joined" 40 >/dev/null
wait_line "$GUEST_OUT" "^online: joined the host" 20 >/dev/null
pass "the guest joined over 300 ms with 5 % loss"

LOST="^online: (Nothing heard from the other game|The connection to the other game was lost)"
pull_cable
wait_line "$HOST_OUT" "$LOST" 15 >/dev/null
wait_line "$GUEST_OUT" "$LOST" 15 >/dev/null
# The guest asks again into the dead link a while longer.
sleep 3
plug_cable
back=$SECONDS
await_count "$HOST_OUT" "^online: a guest joined" 2 20
await_count "$GUEST_OUT" "^online: joined the host" 2 20
rejoined=$((SECONDS - back))
pass "both said the connection was lost; both said the guest joined again $rejoined s after the link came back"

on_side host
wait_for 15 menu-again menu_row "$BRIGHT" "$DIM"
menu_select 0
hold_key f
wait_line "$HOST_OUT" "^online: race on track" 15 >/dev/null
wait_line "$GUEST_OUT" "^online: race on track" 20 >/dev/null
stop_side host
stop_side guest
pass "they agreed on being connected: the host's START raced on both; SIGTERM ended both with status 0"
