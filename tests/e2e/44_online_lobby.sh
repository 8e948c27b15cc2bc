#!/usr/bin/env bash
# The lobby on a bridge, against real games and the hostile test peer. A guest with no host says
# nobody answers; it joins the host once that starts, still on its title (found, not in its menu
# yet), and sees the menu once the host opens it. Hostile peers (a table of cases) are refused or
# served while a real guest stays connected; a guest that leaves the lobby is reported as leaving;
# a guest whose files differ is told what differs, asks again only when its player says so, and
# leaves having never joined with status 1; a second host on a taken port says why and ends with
# status 1; the host's EXIT reaches its guest as leaving.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "44 online lobby"
. "$E2E_DIR/online.sh"
begin_online_journey bridge
PEER=$E2E_BUILD/tests/e2e/e2e_net_peer
[ -x "$PEER" ] || online_fail "$PEER has not been built"

# count_lines FILE PATTERN: how many lines of FILE match.
count_lines() { grep -c -E "$2" "$1" 2>/dev/null; }

# The guest's waiting screen says TEXT on its second line.
guest_says() {
  local step=$1 text=$2
  on_side guest
  wait_for 15 "$step" shows_text "$(text_reference "$step" menu 160 130 "$text")" "$BRIGHT" \
    "$(text_box menu 160 130 "$text")"
}

# A guest before its host: nobody answers, and it says so on its screen and standard output.
start_side guest --join "$(join_target)"
wait_line "$GUEST_OUT" "^online: No answer from $HOST_IP$" 20 >/dev/null
guest_says guest-no-answer "No answer from $HOST_IP"
pass "a guest with no host said there was no answer, on its screen and standard output"

start_side host "${HOST_OPTION[@]}"
on_side host
reach_title 30
wait_line "$HOST_OUT" "^online: a guest joined" 20 >/dev/null
wait_line "$GUEST_OUT" "^online: joined the host" 10 >/dev/null
guest_says guest-found "Found the host: it is not in its menu yet"
on_side host
hold_key Return
wait_for 15 menu menu_row "$BRIGHT" "$DIM"
guest_says guest-lobby "Connected: the host chooses the race"
pass "a guest joined the host on its title, was told the host is not in its menu yet, then saw the menu"

# peer_cases: the hostile peer once for each case on standard input, "SIDE|ARGS|HOST SAYS|WHY":
# run in SIDE's namespace, from the guest's folder (the hashes of its HELLO), it must end content
# with what the host did, and the host must print a line matching HOST SAYS (when given).
peer_cases() {
  local side args host_says why answer
  while IFS='|' read -r side args host_says why; do
    [ -z "$side" ] && continue
    # shellcheck disable=SC2086
    answer=$(cd "$GUEST_DIR" && run_in "$side" "$PEER" $args "$HOST_IP" "$ONLINE_PORT") ||
      online_fail "$why: the peer says '$answer'"
    [ -n "$host_says" ] && wait_line "$HOST_OUT" "$host_says" 5 >/dev/null
    echo "ok case '$why': $answer"
  done
}

# With a guest connected; the peer comes from the host's side, for a peer from the guest's own
# address would be that guest asking again.
peer_cases <<'CASES'
host|busy||a second guest while one is connected is refused as busy
CASES
[ "$(count_lines "$GUEST_OUT" "^online: (The|Nothing)")" = 0 ] || online_fail "the real guest lost its host"
pass "a second guest was refused as busy; the first stayed connected"

# The guest leaves the lobby with Esc: the host hears it left.
on_side guest
hold_key Escape 0.5
await_exit "$GUEST_PID" 20
[ "$EXIT_STATUS" = 0 ] || online_fail "Esc ended the guest that had joined with status $EXIT_STATUS"
GUEST_PID=""
wait_line "$HOST_OUT" "^online: The other player left$" 5 >/dev/null
pass "the guest's Esc in the lobby: the host said the other player left; the guest ended with status 0"

# A peer from another address that connects and never says HELLO, again at once each time it is
# dropped: a guest still gets in while it goes on.
(cd "$GUEST_DIR" && exec $(run_in_prefix host) "$PEER" mute "$HOST_IP" "$ONLINE_PORT" >"$WORK/mute.out") &
mute=$!
PEER_PIDS+=("$mute")
wait_line "$HOST_OUT" "^online: (Nothing heard|The connection to the other game was lost)" 10 >/dev/null
start_side guest --join "$(join_target)"
wait_line "$GUEST_OUT" "^online: joined the host" 30 >/dev/null
kill -0 "$mute" 2>/dev/null || online_fail "the mute peer had stopped before the guest got in: $(cat "$WORK/mute.out")"
await_count "$WORK/mute.out" "^connection " 2 10
kill "$mute"
wait "$mute" 2>/dev/null
sed -n '/^online: joined the host/,$p' "$GUEST_OUT" | grep -q -E "^online: (The|Nothing)" &&
  online_fail "the guest lost its host to the mute peer"
on_side guest
snap guest-before-esc
hold_key Escape 0.5
await_exit "$GUEST_PID" 20
[ "$EXIT_STATUS" = 0 ] || online_fail "Esc ended the guest that had joined with status $EXIT_STATUS"
GUEST_PID=""
await_count "$HOST_OUT" "^online: The other player left$" 2 10
pass "a peer that connects again and again without a HELLO kept no guest out ($(grep -c '^connection ' "$WORK/mute.out") connections)"

# With no guest.
peer_cases <<'CASES'
guest|knock||48 half-open connections from 48 ports in 4 s do not keep a guest out
guest|escape|^online: The other game is version \?\[2J\?\]0;x\?\?, this one|a version of escape sequences is printed as plain text
guest|files 6|^online: The other game's files differ: track3.map$|a refused guest is told which file differs
guest|files 2|^online: The other game's files differ: bigpics.dat$|a second refusal is said in its own words
CASES
LC_ALL=C grep -q -P '[\x00-\x09\x0b-\x1f\x7f-\xff]' "$HOST_OUT" && online_fail "the host wrote control bytes"
on_side host
status="The other game's files differ: bigpics.dat."
wait_for 10 host-second-refusal shows_text "$(text_reference status builtin 8 448 "$status")" "$BRIGHT" \
  "$(text_box builtin 8 448 "$status")"
pass "hostile peers: half-open knocks, escape bytes, refusals; the host's status line shows the last refusal"

# A guest whose track3.map differs: both games say so, once; Enter asks again; Esc ends it with 1.
cp --remove-destination "$(readlink -f "$GUEST_DIR/track3.map")" "$GUEST_DIR/track3.map"
printf '\001' | dd of="$GUEST_DIR/track3.map" bs=1 seek=100 conv=notrunc status=none
before=$(count_lines "$HOST_OUT" "^online: The other game's files differ: track3.map$")
start_side guest --join "$(join_target)"
wait_line "$GUEST_OUT" "^online: The other game's files differ: track3.map$" 20 >/dev/null
guest_says guest-refused "The other game's files differ: track3.map"
sleep 4
[ "$(count_lines "$HOST_OUT" "^online: The other game's files differ: track3.map$")" = $((before + 1)) ] ||
  online_fail "the refused guest asked again by itself"
on_side guest
hold_key Return
deadline=$((SECONDS + 15))
until [ "$(count_lines "$HOST_OUT" "^online: The other game's files differ: track3.map$")" -ge $((before + 2)) ]; do
  [ "$SECONDS" -lt "$deadline" ] || online_fail "Enter did not make the refused guest ask again"
  sleep 0.2
done
hold_key Escape 0.5
await_exit "$GUEST_PID" 20
[ "$EXIT_STATUS" = 1 ] || online_fail "a guest that never joined left with status $EXIT_STATUS, not 1"
GUEST_PID=""
rm "$GUEST_DIR/track3.map" && ln -s "$(readlink -f "$HOST_DIR/track3.map")" "$GUEST_DIR/track3.map"
pass "a refused guest: both named track3.map, it asked again only on Enter, and Esc ended it with status 1"

# A second host on the port the first listens on.
(cd "$HOST_DIR" && DISPLAY=$HOST_DISPLAY exec $(run_in_prefix host) ./gridrush "${HOST_OPTION[@]}" \
  >"$WORK/second.out" 2>&1) &
second=$!
await_exit "$second" 30
[ "$EXIT_STATUS" = 1 ] || online_fail "a host that cannot listen ended with status $EXIT_STATUS, not 1"
grep -q "^online: Cannot listen on UDP port $ONLINE_PORT" "$WORK/second.out" ||
  online_fail "the second host did not say it cannot listen: $(cat "$WORK/second.out")"
pass "a second host on a taken port said it cannot listen and ended with status 1"

# The host's EXIT reaches a guest in the lobby as leaving.
start_side guest --join "$(join_target)"
wait_line "$GUEST_OUT" "^online: joined the host" 20 >/dev/null
on_side host
menu_select 11
hold_key f
await_exit "$HOST_PID" 20
[ "$EXIT_STATUS" = 0 ] || online_fail "EXIT ended the host with status $EXIT_STATUS"
HOST_PID=""
wait_line "$GUEST_OUT" "^online: The other player left$" 10 >/dev/null
stop_side guest
pass "the host's EXIT: its guest said the other player left; SIGTERM ended the guest with status 0"
