# What the track editor's journeys share: a private X server of 1024 x 768, a private folder to work
# in, the editor started and ended by its pid, real pointer and key events, numbered screenshots
# under <build>/e2e/<journey>/, and the window title, which names the file, whether it is saved,
# the number of problems and the last message.
# Source it as: . "$(dirname "$0")/editor.sh" BUILD_DIR SOURCE_DIR "journey name"

E2E_BUILD=$(cd "$1" && pwd)
E2E_SOURCE=$(cd "$2" && pwd)
JOURNEY=$3
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../lib/xsession.sh"

EDITOR=$E2E_BUILD/game/gridrush-edit
TRACKC=$E2E_BUILD/trackc
RACESIM=$E2E_BUILD/racesim
MAP_PROBE=$E2E_BUILD/tests/e2e/map_probe
SHOTS=$E2E_BUILD/e2e/${JOURNEY// /_}
WORK=$(mktemp -d)
export HOME=$WORK/home
EDITOR_PID=""
EDITOR_WINDOW=""
SHOT_NUMBER=0
LAST_SHOT=""

# The map view at 4 pixels a cell shows the whole map from the window's top-left corner below the
# menu bar; a block of a scale-2 source is 8 pixels across.
MAP_TOP=16
BLOCK_PX=8

end_editor() {
  if [ -n "$EDITOR_PID" ] && kill -0 "$EDITOR_PID" 2>/dev/null; then
    kill "$EDITOR_PID" 2>/dev/null
    wait "$EDITOR_PID" 2>/dev/null
  fi
  EDITOR_PID=""
}

finish_journey() {
  end_editor
  stop_xvfb
  rm -rf "$WORK"
}

fail() {
  echo "FAIL journey '$JOURNEY': $*"
  [ -n "$LAST_SHOT" ] && echo "  the screenshot that shows it: $LAST_SHOT"
  [ -n "$EDITOR_WINDOW" ] && echo "  the window title: $(xdotool getwindowname "$EDITOR_WINDOW" 2>/dev/null)"
  if [ -s "$WORK/editor.out" ]; then
    echo "  the editor printed:"
    sed 's/^/    /' "$WORK/editor.out"
  fi
  exit 1
}

pass() {
  echo "ok $JOURNEY: $*"
}

begin_journey() {
  [ -x "$EDITOR" ] || fail "no editor at $EDITOR"
  mkdir -p "$HOME" "$SHOTS"
  rm -f "$SHOTS"/*.png
  trap finish_journey EXIT
  start_xvfb 1024x768x24 || fail "no X server"
}

# Starts the editor in the work folder with the given arguments and waits for its window.
start_editor() {
  await_x_server || fail "the X server does not answer"
  (cd "$WORK" && exec "$EDITOR" "$@" >"$WORK/editor.out" 2>&1) &
  EDITOR_PID=$!
  local i
  for i in $(seq 1 200); do
    EDITOR_WINDOW=$(xdotool search --name '^gridrush-edit' 2>/dev/null | head -n 1)
    [ -n "$EDITOR_WINDOW" ] && break
    kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended at start-up"
    sleep 0.05
  done
  [ -n "$EDITOR_WINDOW" ] || fail "no editor window"
  # Keys go to the window under the pointer.
  xdotool mousemove 300 300
}

title() {
  xdotool getwindowname "$EDITOR_WINDOW" 2>/dev/null
}

# Waits up to $1 seconds for the window title to match the extended pattern $2.
wait_for_title() {
  local limit=$1 pattern=$2 i
  for i in $(seq 1 $((limit * 20))); do
    title | grep -Eq -- "$pattern" && return 0
    sleep 0.05
  done
  fail "the title never matched '$pattern'"
}

snap() {
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
  LAST_SHOT=$(printf '%s/%02d_%s.png' "$SHOTS" "$SHOT_NUMBER" "$1")
  shot "$LAST_SHOT"
}

# A key with modifiers, as a person presses it: press_keys ctrl+s
press_keys() {
  xdotool key --delay 60 "$@"
}

# The window point at the middle of block (gx, gy).
block_x() { echo $(($1 * BLOCK_PX + BLOCK_PX / 2)); }
block_y() { echo $((MAP_TOP + $1 * BLOCK_PX + BLOCK_PX / 2)); }

click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool click 1
  sleep 0.05
}

click_block() {
  click_at "$(block_x "$1")" "$(block_y "$2")"
}

# Drags with the left button from block ($1, $2) to block ($3, $4), through the points between.
drag_blocks() {
  local x0 y0 x1 y1 i
  x0=$(block_x "$1")
  y0=$(block_y "$2")
  x1=$(block_x "$3")
  y1=$(block_y "$4")
  xdotool mousemove "$x0" "$y0"
  sleep 0.05
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
    sleep 0.02
  done
  sleep 0.05
  xdotool mouseup 1
  sleep 0.05
}

# The colour of one screenshot pixel as "R,G,B".
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# The number of distinct colours in a box x,y,w,h of a screenshot.
colours_in() {
  convert "$1" -crop "$2" +repage -unique-colors -format '%w' info:
}
