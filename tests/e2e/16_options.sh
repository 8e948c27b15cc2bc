#!/usr/bin/env bash
# The command line: --help and --version answer on standard output with status 0, an unknown
# option prints the usage on standard error with status 2, none of them opening a window; on a
# screen larger than the game's, --windowed plays in a 640 x 480 window that shows the title,
# while --fullscreen covers the whole screen.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "16 options"
begin_journey 1024x768x24
USAGE="usage: gridrush [--windowed | --fullscreen] [--host [PORT] | --join HOST[:PORT]] [--record FILE]"

# run_option EXPECTED_STATUS ARGS...: runs the game with ARGS, standard output and errors kept.
run_option() {
  local expected=$1 status
  shift
  await_x_server || fail "the X server does not answer"
  (cd "$GAME" && exec ./gridrush "$@" >"$WORK/out.txt" 2>"$WORK/err.txt") &
  GAME_PID=$!
  await_exit "$GAME_PID" 10
  status=$EXIT_STATUS
  GAME_PID=""
  [ "$status" = "$expected" ] || fail "gridrush $* ended with status $status, expected $expected"
  [ -z "$(window_named Gridrush)" ] || fail "gridrush $* opened a window"
}

run_option 0 --help
[ "$(head -n 1 "$WORK/out.txt")" = "$USAGE" ] || fail "--help printed: $(cat "$WORK/out.txt")"
[ -s "$WORK/err.txt" ] && fail "--help wrote to standard error: $(cat "$WORK/err.txt")"
for option in --windowed --fullscreen --host --join --record --playdemo --timedemo --power-save --verbose --help --version; do
  grep -q -- "^  $option " "$WORK/out.txt" || fail "--help does not explain $option"
done
pass "--help prints the usage on standard output, status 0"

run_option 0 --version
grep -qx 'gridrush [0-9]\+\(\.[0-9]\+\)\+' "$WORK/out.txt" || fail "--version printed: $(cat "$WORK/out.txt")"
pass "--version prints \"$(cat "$WORK/out.txt")\", status 0"

run_option 2 --no-such-option
[ -s "$WORK/out.txt" ] && fail "an unknown option wrote to standard output: $(cat "$WORK/out.txt")"
grep -qx -- "gridrush: unknown option '--no-such-option'" "$WORK/err.txt" &&
  grep -qxF -- "$USAGE" "$WORK/err.txt" || fail "an unknown option printed: $(cat "$WORK/err.txt")"
pass "an unknown option prints the usage on standard error, status 2"

# window_geometry ID: "WIDTHxHEIGHT viewable|hidden" of a window.
window_geometry() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 }
    /Map State:/ { m = $3 == "IsViewable" ? "viewable" : "hidden" } END { print w "x" h " " m }'
}

start_game --windowed
title=$(title_reference)
for i in $(seq 1 100); do
  id=$(window_named Gridrush)
  [ -n "$id" ] && [ "$(window_geometry "$id")" = "640x480 viewable" ] && break
  sleep 0.2
done
[ -n "$id" ] || fail "--windowed: no window titled Gridrush"
[ "$(window_geometry "$id")" = "640x480 viewable" ] || fail "--windowed: the window is $(window_geometry "$id")"
# The title, in the window: screenshots of the window alone until it is finished.
SHOT_NUMBER=$((SHOT_NUMBER + 1))
LAST_SHOT=$(printf '%s/%02d-windowed-title.png' "$SHOTS" "$SHOT_NUMBER")
for i in $(seq 1 100); do
  import -window "$id" -depth 8 ppm:- 2>/dev/null | pic save "$LAST_SHOT" >/dev/null
  answer=$(pic matches "$LAST_SHOT" "$title" "$(title_prompt_box)") && break
  sleep 0.2
done
[ "$i" -lt 100 ] || fail "--windowed: the window never showed the title: $answer"
snap windowed-screen
pass "--windowed on a 1024 x 768 screen: a 640 x 480 window that shows the title"
close_window
expect_clean_end "the close button of the window"

start_game --fullscreen
reach=""
for i in $(seq 1 100); do
  # The picture of a full-screen game covers the screen: a top-level window the size of the root.
  reach=$(xwininfo -root -children | awk '/^ +0x/ && / 1024x768\+0\+0/ { print $1; exit }')
  [ -n "$reach" ] && break
  sleep 0.2
done
[ -n "$reach" ] || fail "--fullscreen: no window covers the 1024 x 768 screen: $(xwininfo -root -children | grep -E '^ +0x')"
pass "--fullscreen covers the whole 1024 x 768 screen"
kill -TERM "$GAME_PID"
expect_clean_end "SIGTERM"

