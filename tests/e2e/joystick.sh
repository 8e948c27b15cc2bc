# Joysticks for the journeys: stand-in devices that the real library opens and reads as it would
# the kernel's (joystick_standin.cpp), sticks moved and buttons pressed by writing the kernel's
# js_event records into them, and a track on which a held stick completes a lap.
# Source it after journey.sh.

STANDIN_LIBRARY=$E2E_BUILD/tests/e2e/libe2e_joystick_standin.so
JOYSTICK_DIR=$WORK/joysticks
JOYSTICK_HINT_1="Use joystick1 and button 1 To navigate thru the menu"
JOYSTICK_HINT_2="Use joystick2 and button 1 To navigate thru the menu"
# The kernel's js_event types and the ends of an axis.
JS_EVENT_BUTTON=1
JS_EVENT_AXIS=2
JS_EVENT_INIT=128
AXIS_MIN=-32767
AXIS_MAX=32767
STICK_X=0 # axis 0: left and right
STICK_Y=1 # axis 1: up and down
JOYSTICK_FDS=()
JOYSTICK_START=$(date +%s%3N)

[ -e "$STANDIN_LIBRARY" ] || fail "$STANDIN_LIBRARY has not been built"

# attach_joysticks N: N sticks plugged in before the game starts (0, 1 or 2). Each is a FIFO that
# this journey holds open for writing, so the game reads "no event yet" rather than an unplugged
# stick until unplug_stick closes it.
attach_joysticks() {
  local n
  mkdir -p "$JOYSTICK_DIR"
  for n in $(seq 0 $(($1 - 1))); do
    mkfifo "$JOYSTICK_DIR/js$n"
    exec {JOYSTICK_FDS[$n]}<>"$JOYSTICK_DIR/js$n"
  done
}

# Starts the game as start_game does, with the stand-in devices in place of the kernel's. The
# journey's own ends of the FIFOs stay out of the game, or unplugging could never be seen.
start_game_with_joysticks() {
  await_x_server || fail "the X server does not answer"
  (
    local fd
    for fd in "${JOYSTICK_FDS[@]}"; do eval "exec $fd>&-"; done
    cd "$GAME" && GRIDRUSH_JOYSTICKS=$JOYSTICK_DIR LD_PRELOAD=$STANDIN_LIBRARY exec ./gridrush "$@" \
      >"$WORK/game.out" 2>&1
  ) &
  GAME_PID=$!
}

# stick_event STICK TYPE NUMBER VALUE: one js_event record (time in ms, value, type, number) into
# stick STICK (0 is the first), written whole so that the game never reads half of one.
stick_event() {
  local fd=${JOYSTICK_FDS[$1]} type=$2 number=$3 value=$4 time
  [ -n "$fd" ] || fail "stick $1 is not plugged in"
  time=$(($(date +%s%3N) - JOYSTICK_START))
  value=$((value & 0xffff))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x' \
    $((time & 255)) $((time >> 8 & 255)) $((time >> 16 & 255)) $((time >> 24 & 255)) \
    $((value & 255)) $((value >> 8)) "$type" "$number")" >&"$fd"
}

# stick_axis STICK AXIS VALUE and stick_button STICK BUTTON 0|1.
stick_axis() { stick_event "$1" "$JS_EVENT_AXIS" "$2" "$3"; }
stick_button() { stick_event "$1" "$JS_EVENT_BUTTON" "$2" "$3"; }

# A short push of the stick or press of a button, as long as tap holds a key.
stick_push() {
  stick_axis "$1" "$2" "$3"
  sleep 0.1
  stick_axis "$1" "$2" 0
}
stick_tap() {
  stick_button "$1" "$2" 1
  sleep 0.1
  stick_button "$1" "$2" 0
}

# unplug_stick STICK: the journey's end of the FIFO closes; the game's reads find the end of it.
unplug_stick() {
  local fd=${JOYSTICK_FDS[$1]}
  eval "exec $fd>&-"
  JOYSTICK_FDS[$1]=""
}

# menu_with_stick STICK: menu_select and menu_set move with this stick from now on.
menu_with_stick() {
  MENU_STICK=$1
  menu_press() {
    case $1 in
      up) stick_push "$MENU_STICK" "$STICK_Y" "$AXIS_MIN" ;;
      down) stick_push "$MENU_STICK" "$STICK_Y" "$AXIS_MAX" ;;
      left) stick_push "$MENU_STICK" "$STICK_X" "$AXIS_MIN" ;;
      right) stick_push "$MENU_STICK" "$STICK_X" "$AXIS_MAX" ;;
    esac
  }
}

# menu_on_stick STICKS: the game started with STICKS sticks plugged in, its title left with the
# first stick's button 0, and the menu as it first opens, moved with the first stick, which the
# hint names.
menu_on_stick() {
  attach_joysticks "$1"
  MENU_HINT=$JOYSTICK_HINT_1
  menu_with_stick 0
  start_game_with_joysticks
  reach_title
  no_message_box
  stick_tap 0 0
  wait_for 15 menu matches "$(menu_reference menu 1)" "$MINIMAP_BOX"
}

# no_message_box: start-up showed no message (no joystick failure, no calibration error).
no_message_box() {
  local box
  box=$(xmessage_on_display) && fail "a message box is open: $(tr '\0' ' ' <"/proc/$box/cmdline")"
  return 0
}

# write_circle_track FILE: an open field of asphalt round the start cell (75, 75), with checkpoint
# 1 nine cells below it. A car that holds left and accelerates from before the start drives a
# circle of about five cells round a point below the start: it passes through checkpoint 1's catch
# box (the start itself lies outside it) and comes back through the start box, completing its lap
# within about three seconds of the start, clear of the computer car, which heads off for the
# checkpoint. The headless simulator shows the same lap (racesim --human with "1 L1").
write_circle_track() {
  python3 - "$1" <<'PY' || fail "cannot write the circle track"
import struct, sys
MAP = 150
cells = bytearray(MAP * MAP)
for x in range(10, 140):
    for y in range(10, 140):
        cells[x * MAP + y] = 1            # asphalt
cells[75 * MAP + 75] = 20                # the start cell
cells[12 * MAP + 12] = 31                # checkpoint 0, where every lap's count begins
cells[75 * MAP + 84] = 32                # checkpoint 1
with open(sys.argv[1], "wb") as f:
    f.write(b"racer\0" + struct.pack("<i", 1) + bytes(cells))
PY
}

# write_patchwork_track FILE: an open field of road whose cells are plain asphalt or kerbed, drawn
# at random (seeded, so every run has the same field), round the start cell (75, 75), with
# checkpoints 0 and 1 far off to the left. A wide road of one asphalt repeats every cell, and a
# view that moved by whole cells can look as if it stood; over this field every move of more than
# a few pixels shows. Cars on it drive at full speed everywhere; a computer car heads off left,
# away from the start cell.
write_patchwork_track() {
  python3 - "$1" <<'PY' || fail "cannot write the patchwork track"
import random, struct, sys
MAP = 150
ROAD_CODES = range(1, 10)                # plain asphalt and the eight kerbed road cells
cells = bytearray(MAP * MAP)
pick = random.Random(32)
for x in range(5, 145):
    for y in range(5, 145):
        cells[x * MAP + y] = pick.choice(ROAD_CODES)
cells[75 * MAP + 75] = 20                # the start cell
cells[10 * MAP + 20] = 31                # checkpoint 0
cells[10 * MAP + 130] = 32               # checkpoint 1
with open(sys.argv[1], "wb") as f:
    f.write(b"racer\0" + struct.pack("<i", 1) + bytes(cells))
PY
}
