# Helpers for tests that run the real game under a private virtual X server.
# Source it, then call start_xvfb; the server is stopped when the shell exits.

XVFB_PID=""

# Starts Xvfb on the first free display number from 90 and exports DISPLAY:
# start_xvfb [WIDTHxHEIGHTxDEPTH]   (default 640x480x24, the game's own screen)
# Many suites may run side by side on one machine, hence the wide range of numbers.
start_xvfb() {
  local n size=${1:-640x480x24}
  for n in $(seq 90 400); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: by default the server starts over each time its last client leaves, and a program
    # started in that moment (the next one of a journey, on a busy machine) cannot open it.
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      # Another test may have claimed the same number a moment earlier: the server is ours only
      # when the lock file names our process.
      if xdpyinfo -display ":$n" >/dev/null 2>&1 &&
        [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        trap stop_xvfb EXIT
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Waits up to $1 seconds (default 30) until this test's X server answers, before a program is
# started on it: on a busy machine the server may lag behind the test.
await_x_server() {
  local limit=${1:-30} i
  for i in $(seq 1 $((limit * 20))); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the X server $DISPLAY does not answer after $limit s" >&2
  return 1
}

stop_xvfb() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# Holds a key long enough for a polling game loop to see it: hold_key KEY [SECONDS].
hold_key() {
  xdotool keydown "$1"
  sleep "${2:-0.3}"
  xdotool keyup "$1"
}

# Saves an exact screenshot of the whole screen: shot FILE.png
shot() {
  import -window root "$1"
}

# Prints the pid of an xmessage box on this test's display, if one is open.
xmessage_on_display() {
  local pid
  for pid in $(pgrep -x xmessage); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=$DISPLAY"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Waits up to $1 seconds (default 10) for an xmessage box on this display; prints its text.
wait_for_xmessage() {
  local limit=${1:-10} i pid
  for i in $(seq 1 $((limit * 20))); do
    pid=$(xmessage_on_display)
    if [ -n "$pid" ]; then
      tr '\0' ' ' <"/proc/$pid/cmdline"
      echo
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Presses Enter on the open xmessage box (pointer over it so it has the keyboard).
dismiss_xmessage() {
  local w
  w=$(xdotool search --sync --limit 1 --class xmessage 2>/dev/null | head -n 1)
  [ -n "$w" ] && xdotool mousemove --window "$w" 5 5
  hold_key Return
}

# Waits up to $2 seconds for process $1, a child of this shell, to end, and leaves its exit status
# (or "running") in EXIT_STATUS. It must not run inside $( ): a command
# substitution is a subshell, which cannot wait for its parent's children.
await_exit() {
  local pid=$1 limit=${2:-10} i
  EXIT_STATUS=running
  for i in $(seq 1 $((limit * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_STATUS=$?
      return 0
    fi
    sleep 0.05
  done
}

# Core dumps of programs the tests start: a program that dies by a signal leaves one in its folder
# (where the kernel's pattern is the plain "core"), for keep_crash to find.
ulimit -c unlimited 2>/dev/null || true

# keep_crash NAME DIR PROGRAM: PROGRAM, started in DIR, died by a signal. Its core dump and a copy
# of the program go to $CRASH_DIR/NAME (default: beside DIR), and with gdb installed the backtrace
# of every thread is printed, so that a crash seen once can be read afterwards.
keep_crash() {
  local name=$1 dir=$2 program=$3 core kept
  kept=${CRASH_DIR:-$(dirname "$dir")}/crash-${name// /_}
  for core in "$dir"/core "$dir"/core.*; do
    [ -f "$core" ] || continue
    mkdir -p "$kept"
    cp "$program" "$kept/" && mv "$core" "$kept/"
    echo "  its core dump: $kept/${core##*/}, with the program beside it"
    if command -v gdb >/dev/null; then
      gdb -q -batch -ex "thread apply all bt" "$kept/${program##*/}" "$kept/${core##*/}" 2>&1 |
        sed 's/^/    /' | head -n 120
    fi
    return 0
  done
  echo "  no core dump in $dir (the kernel's pattern: $(cat /proc/sys/kernel/core_pattern), ulimit -c $(ulimit -c))"
}

# expect_data_file_refusal NAME DIR [ARGS...]: runs the game from folder DIR with ARGS and expects
# start-up to refuse its datafiles: the data-file message box, dismissed with Enter, then exit
# status 255. What the game printed is in DIR.out. Prints "ok NAME ..." or "FAIL NAME: ..." and
# returns non-zero on failure.
expect_data_file_refusal() {
  local name=$1 dir=$2 text pid box result=0
  shift 2
  await_x_server || return 1
  (cd "$dir" && exec ./gridrush "$@" >"$dir.out" 2>&1) &
  pid=$!
  text=$(wait_for_xmessage 20)
  case $text in
    *"Error loading data file."*) dismiss_xmessage ;;
    *) echo "FAIL $name: expected the data-file message, got: '$text'"; result=1 ;;
  esac
  await_exit "$pid" 10
  if [ "$EXIT_STATUS" != 255 ]; then
    echo "FAIL $name: exit status $EXIT_STATUS, expected 255"
    [ "$EXIT_STATUS" != running ] && [ "$EXIT_STATUS" -gt 128 ] && keep_crash "$name" "$dir" "$dir/gridrush"
    kill "$pid" 2>/dev/null
    result=1
  elif [ "$result" -eq 0 ]; then
    echo "ok $name: message shown, exit status 255"
  fi
  box=$(xmessage_on_display) && kill "$box"
  return "$result"
}
