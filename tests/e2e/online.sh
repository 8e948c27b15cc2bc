# What the online journeys share: two games, a host and a guest, each in a network namespace of
# its own on one bridge, each on an X server of its own, driven by real key presses on each. A
# journey not run as root runs itself again in a user namespace of its own, where it may make
# network namespaces; where the system allows no user namespaces, the bridge journeys race over
# this machine's loopback instead (the same race) and the emulated links are skipped.
# Source it after journey.sh, then call begin_online_journey.

if [ "$(id -u)" -ne 0 ] && [ -z "${GRIDRUSH_OWN_NAMESPACE:-}" ] && unshare -Urnm true 2>/dev/null; then
  rm -rf "$WORK"
  # /run is root's: the namespace's own, empty one holds the network namespaces' names.
  exec env GRIDRUSH_OWN_NAMESPACE=1 unshare -Urnm --propagation private \
    bash -c 'mount -t tmpfs none /run && exec bash "$0" "$@"' "$0" "$@"
fi

ONLINE_ID=$(($$ % 100000))
NS_HOST=grh$ONLINE_ID
NS_GUEST=grg$ONLINE_ID
BRIDGE=grb$ONLINE_ID
HOST_IP=10.213.0.1
GUEST_IP=10.213.0.2
# The game's default port in namespaces of the journey's own; over the shared loopback, one of the
# journey's own, so that journeys beside each other do not meet.
ONLINE_PORT=28420
HOST_OPTION=(--host)
HOST_DIR=$WORK/host
GUEST_DIR=$WORK/guest
HOST_OUT=$WORK/host.out
GUEST_OUT=$WORK/guest.out
HOST_PID=""
GUEST_PID=""
HOST_DISPLAY=""
GUEST_DISPLAY=""
HOST_XVFB=""
GUEST_XVFB=""
IN_NAMESPACES=0
VDE_PIDS=()
VDE_DIR=$WORK/vde

online_root() { [ "$(id -u)" -eq 0 ]; }

# run_in SIDE COMMAND...: COMMAND in that side's namespace (as the journey's user).
run_in() {
  local side=$1
  shift
  $(run_in_prefix "$side") "$@"
}

# Two namespaces, each with one end of a veth pair; the other ends on the bridge.
make_bridge() {
  local side ns ip dev
  ip link add "$BRIDGE" type bridge || return 1
  ip link set "$BRIDGE" up
  for side in host guest; do
    [ "$side" = host ] && { ns=$NS_HOST; ip=$HOST_IP; dev=gh$ONLINE_ID; } || { ns=$NS_GUEST; ip=$GUEST_IP; dev=gg$ONLINE_ID; }
    ip netns add "$ns" || return 1
    ip link add "$dev" type veth peer name "${dev}b" || return 1
    ip link set "$dev" netns "$ns"
    ip link set "${dev}b" master "$BRIDGE" up
    ip -n "$ns" addr add "$ip/24" dev "$dev"
    ip -n "$ns" link set "$dev" up
    ip -n "$ns" link set lo up
  done
}

# Two namespaces whose only link is a VDE cable through wirefilter: a tap in each namespace on a
# switch of its own, the switches joined by a cable that delays each way by DELAY ms (+-JITTER)
# and loses LOSS per cent of the frames: make_emulated_link DELAY JITTER LOSS
make_emulated_link() {
  local delay=$1 jitter=$2 loss=$3 side ns ip
  mkdir -p "$VDE_DIR"
  for side in host guest; do
    [ "$side" = host ] && { ns=$NS_HOST; ip=$HOST_IP; } || { ns=$NS_GUEST; ip=$GUEST_IP; }
    ip netns add "$ns" || return 1
    ip netns exec "$ns" vde_switch -t "vt$side" -s "$VDE_DIR/$side.ctl" -d || return 1
    local i
    for i in $(seq 1 50); do ip -n "$ns" link show "vt$side" >/dev/null 2>&1 && break; sleep 0.1; done
    ip -n "$ns" addr add "$ip/24" dev "vt$side"
    ip -n "$ns" link set "vt$side" up
    ip -n "$ns" link set lo up
  done
  dpipe vde_plug "$VDE_DIR/host.ctl" = wirefilter -d "$delay+$jitter" -l "$loss" = \
    vde_plug "$VDE_DIR/guest.ctl" &
  VDE_PIDS+=($!)
}

remove_network() {
  [ "$IN_NAMESPACES" = 1 ] || return 0
  local p
  for p in "${VDE_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  # The switches run as daemons: their control folders name them.
  for p in $(pgrep -f "vde_switch -t vt(host|guest) -s $VDE_DIR/" 2>/dev/null); do kill "$p" 2>/dev/null; done
  ip netns del "$NS_HOST" 2>/dev/null
  ip netns del "$NS_GUEST" 2>/dev/null
  ip link del "$BRIDGE" 2>/dev/null
  return 0
}

end_side() {
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  return 0
}

finish_online_journey() {
  end_side "$HOST_PID"
  end_side "$GUEST_PID"
  remove_network
  [ -n "$HOST_XVFB" ] && kill "$HOST_XVFB" 2>/dev/null
  [ -n "$GUEST_XVFB" ] && kill "$GUEST_XVFB" 2>/dev/null
  rm -rf "$WORK"
}

# Reports on standard error: a failure inside a command whose output is taken is still seen.
online_fail() {
  {
    echo "FAIL journey '$JOURNEY': $*"
    [ -n "$LAST_SHOT" ] && echo "  the screenshot that shows it: $LAST_SHOT"
    local f
    for f in "$HOST_OUT" "$GUEST_OUT"; do
      [ -s "$f" ] && { echo "  $(basename "$f" .out) printed:"; sed 's/^/    /' "$f"; }
    done
  } >&2
  exit 1
}

# The test track: an open field of road with two checkpoints, on which a car that holds the
# throttle and one steering key drives a circle back through the start box. Both games get it as
# track 1 (their files must agree).
write_test_track() {
  python3 - "$1" <<'PY'
import struct, sys
N = 150
cells = bytearray([1] * (N * N))  # road
def put(x, y, code): cells[x * N + y] = code
put(75, 75, 20)  # start
put(60, 60, 31)  # checkpoint 0
put(85, 75, 32)  # checkpoint 1, ten cells right of the start
open(sys.argv[1], 'wb').write(b"racer\0" + struct.pack('<i', 1) + bytes(cells))
PY
}

# online_game_folder DIR: a game folder as every journey's, with the test track as track 1.
online_game_folder() {
  GAME=$1 link_game_folder
  rm "$1/track1.map"
  write_test_track "$1/track1.map"
}

# begin_online_journey bridge | link DELAY JITTER LOSS
begin_online_journey() {
  trap finish_online_journey EXIT
  check_built
  mkdir -p "$HOME" "$SHOTS"
  rm -f "$SHOTS"/*.png
  alsa_null_device
  online_game_folder "$HOST_DIR"
  online_game_folder "$GUEST_DIR"
  GAME=$HOST_DIR
  (cd "$GAME" && "$REFERENCE_TOOL" palette >"$E2E_PALETTE") || online_fail "cannot read the game palette"
  if online_root; then
    IN_NAMESPACES=1
    if [ "$1" = bridge ]; then make_bridge || online_fail "cannot make the namespaces and the bridge"
    else make_emulated_link "$2" "$3" "$4" || online_fail "cannot make the emulated link"; fi
  else
    [ "$1" = bridge ] || { echo "ok $JOURNEY: skipped, emulated links need root"; exit 0; }
    HOST_IP=127.0.0.1
    ONLINE_PORT=$((20000 + ONLINE_ID % 20000))
    HOST_OPTION=(--host "$ONLINE_PORT")
    echo "note: no network namespaces here, so the two games meet over the loopback on port $ONLINE_PORT"
  fi
  start_xvfb || online_fail "cannot start Xvfb"
  HOST_DISPLAY=$DISPLAY HOST_XVFB=$XVFB_PID XVFB_PID=""
  start_xvfb || online_fail "cannot start a second Xvfb"
  GUEST_DISPLAY=$DISPLAY GUEST_XVFB=$XVFB_PID XVFB_PID=""
  trap finish_online_journey EXIT
}

# cut_link host SECONDS: the host's end of the bridge goes down for SECONDS, then up again (only
# in namespaces of the journey's own).
cut_link() {
  ip link set "gh${ONLINE_ID}b" down || online_fail "cannot cut the link"
  sleep "$2"
  ip link set "gh${ONLINE_ID}b" up || online_fail "cannot mend the link"
}

# The address a guest joins.
join_target() { echo "$HOST_IP:$ONLINE_PORT"; }

# start_side host|guest ARGS...: the game in its folder, namespace and display.
start_side() {
  local side=$1
  shift
  if [ "$side" = host ]; then
    (cd "$HOST_DIR" && DISPLAY=$HOST_DISPLAY exec $(run_in_prefix host) ./gridrush "$@" >"$HOST_OUT" 2>&1) &
    HOST_PID=$!
  else
    (cd "$GUEST_DIR" && DISPLAY=$GUEST_DISPLAY exec $(run_in_prefix guest) ./gridrush "$@" >"$GUEST_OUT" 2>&1) &
    GUEST_PID=$!
  fi
}

run_in_prefix() {
  [ "$IN_NAMESPACES" = 1 ] || return 0
  local ns
  [ "$1" = host ] && ns=$NS_HOST || ns=$NS_GUEST
  echo "ip netns exec $ns"
}

# on_side host|guest: the journey's screenshots and keys go to that side's screen.
on_side() {
  if [ "$1" = host ]; then DISPLAY=$HOST_DISPLAY GAME_PID=$HOST_PID GAME=$HOST_DIR
  else DISPLAY=$GUEST_DISPLAY GAME_PID=$GUEST_PID GAME=$GUEST_DIR; fi
  export DISPLAY
}

# wait_line FILE PATTERN SECONDS: waits for a line matching PATTERN (grep -E) in FILE; prints it.
wait_line() {
  local file=$1 pattern=$2 limit=$3 deadline=$((SECONDS + $3))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -m1 -E "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.2
  done
  online_fail "no line '$pattern' in $(basename "$file") within $limit s"
}

# The laps of the races the journeys run (start_race_from_menu's second argument sets it).
RACE_LAPS=1

# The host's screen from the title into its menu, once a guest has joined.
host_menu_with_guest() {
  on_side host
  reach_title 30
  hold_key Return
  wait_for 15 menu menu_row "$BRIGHT" "$DIM"
  wait_line "$HOST_OUT" "^online: a guest joined" 30 >/dev/null
}

# From the host's menu: LAPS laps (1 to 3; one unless told), START held with F into the race, D
# held too (car 0 circles right from the first tick). The guest holds F and A from DELAY seconds
# after its race began (car 1 circles left once car 0 is away). Prints nothing; fails on a fault:
# start_race_from_menu DELAY [LAPS]
start_race_from_menu() {
  local guest_delay=${1:-8}
  RACE_LAPS=${2:-1}
  on_side host
  menu_select 8
  menu_set 8 "$RACE_LAPS" 1 2 3
  menu_select 0
  xdotool keydown f
  sleep 1
  xdotool keydown d
  on_side guest
  wait_line "$GUEST_OUT" "^online: race on track" 20 >/dev/null
  sleep "$guest_delay"
  xdotool keydown f a
}

# The whole way from the host's title into a race: race_one_lap DELAY [LAPS]
race_one_lap() {
  host_menu_with_guest
  start_race_from_menu "$@"
}

release_keys() {
  on_side host
  xdotool keyup f d
  on_side guest
  xdotool keyup f a
}

# The results both games printed agree with each other and with racesim's replay of each game's
# demo of the race: positions, laps, best laps, the last tick and the state checksum.
expect_same_race() {
  local host_over guest_over ticks sum replay side
  # A race that ends early says why: that ends the wait too.
  host_over=$(wait_line "$HOST_OUT" "^online race over:|^online: (The|You|Nothing) " 120)
  guest_over=$(wait_line "$GUEST_OUT" "^online race over:|^online: (The|You|Nothing) " 30)
  [[ "$host_over" == "online race over:"* ]] || online_fail "the host's race did not finish: $host_over"
  [ "$host_over" = "$guest_over" ] || online_fail "the games ended apart: '$host_over' and '$guest_over'"
  [ "$(grep '^car ' "$HOST_OUT")" = "$(grep '^car ' "$GUEST_OUT")" ] || online_fail "the games' results differ"
  wait_line "$HOST_OUT" "^demo: race [0-9]+ written" 20 >/dev/null
  wait_line "$GUEST_OUT" "^demo: race [0-9]+ written" 20 >/dev/null
  ticks=$(echo "$host_over" | awk '{print $5}')
  sum=$(echo "$host_over" | awk '{print $7}')
  # Each game's demo of the race, replayed headless, agrees with its own end and with the games'.
  for side in host guest; do
    replay=$("$E2E_BUILD/racesim" --demo "$WORK/$side.demo" --track "$HOST_DIR/track1.map") ||
      online_fail "racesim did not replay the $side's demo as it was raced: $replay"
    [ "$(echo "$replay" | grep '^car ' | sed 's/ finish_tick.*//')" = "$(grep '^car ' "$HOST_OUT")" ] ||
      online_fail "racesim's results of the $side's demo differ from the games': $replay"
    echo "$replay" | grep -qx "ticks $ticks race_over -1" || online_fail "racesim ended on another tick: $replay"
    echo "$replay" | grep -qx "demo agrees" || online_fail "the $side's demo went another way: $replay"
  done
  [ "$(grep -m1 '^end ' "$WORK/host.demo")" = "$(grep -m1 '^end ' "$WORK/guest.demo")" ] ||
    online_fail "the two demos end apart"
  grep -qx "end $ticks -1 $sum" "$WORK/host.demo" || online_fail "the host's demo does not end as the game said"
  grep -q "disagree" "$HOST_OUT" "$GUEST_OUT" && online_fail "a desync was reported"
  RACE_TICKS=$ticks
}

# journey.sh's helpers report through fail: here with both games' output.
fail() { online_fail "$@"; }

# A whole online race over the link made, with both players' controls recorded, checked against
# racesim; the games then end on SIGTERM with status 0: race_over_link GUEST_DELAY [LAPS]
race_over_link() {
  start_side host "${HOST_OPTION[@]}" --record "$WORK/host.demo"
  start_side guest --join "$(join_target)" --record "$WORK/guest.demo"
  race_one_lap "$1" "${2:-1}"
  expect_same_race
  release_keys
  stop_side host
  stop_side guest
}

# stop_side host|guest: SIGTERM ends that side's game, with status 0.
stop_side() {
  local pid
  [ "$1" = host ] && pid=$HOST_PID || pid=$GUEST_PID
  kill -TERM "$pid"
  await_exit "$pid" 20
  [ "$EXIT_STATUS" = 0 ] || online_fail "SIGTERM ended the $1 with status $EXIT_STATUS"
  [ "$1" = host ] && HOST_PID="" || GUEST_PID=""
}

# timing_of host|guest steps|waited|replayed: the figure the game printed after its race.
timing_of() {
  local file
  [ "$1" = host ] && file=$HOST_OUT || file=$GUEST_OUT
  grep -m1 '^online timing:' "$file" | grep -oE "$2 [0-9]+" | cut -d' ' -f2
}

# waited_seconds host|guest: the seconds the race waited for the other machine's controls.
waited_seconds() {
  awk -v w="$(timing_of "$1" waited)" 'BEGIN { printf "%.1f", w / 30 }'
}

# "host moved on time on S of the frames, guest on S": the share of race steps that did not wait.
on_time_figures() {
  local side out=""
  for side in host guest; do
    out+="$side moved on time on $(awk -v s="$(timing_of "$side" steps)" -v w="$(timing_of "$side" waited)" \
      'BEGIN { printf "%.3f", (s > 0 ? (s - w) / s : 0) }') of its frames, waited $(waited_seconds "$side") s ($(timing_of "$side" replayed) ticks run again), "
  done
  echo "${out%, }"
}
