#!/usr/bin/env bash
# The sanitised game through every screen under a private X server, then EXIT, so LeakSanitizer
# looks at the whole run when it ends: the title, its demonstration race, the title again (its
# song wound back), the options menu with button 1 held on its music row, a race left with Esc, the records screen, EXIT.
#
#   tests/soak/sanitized_game.sh GAME_DIR OUT_DIR
#
# GAME_DIR holds the sanitised executable with the datafiles and tracks beside it. The game's
# output and a screenshot of every step go to OUT_DIR. Exit status 0 when the game left by EXIT
# and no sanitizer spoke.
set -u
here=$(cd "$(dirname "$0")" && pwd)
game=$(cd "$1" && pwd) || exit 1
out=$2
. "$here/../lib/xsession.sh"
rm -rf "$out" && mkdir -p "$out/home"
start_xvfb || exit 1
export HOME=$out/home
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
# Full stacks, so the suppressions can name the library call a leak comes from.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=30:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:exitcode=86
export LSAN_OPTIONS=suppressions=$here/../../scripts/lsan.supp:print_suppressions=1

await_x_server || exit 1
(cd "$game" && exec ./gridrush >"$out/game.out" 2>&1) &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid"; stop_xvfb' EXIT

step=0
snap() { step=$((step + 1)); shot "$out/$step-$1.png"; }
press() { hold_key "$1" "${2:-0.2}"; sleep "${3:-0.4}"; }
# One look at the whole screen, which every question about that moment asks of the same picture.
look() { import -window root "$out/look.png" 2>/dev/null; }
# The game's window is there (a full-screen game keeps the named one unmapped).
shows_window() { [ -n "$(xdotool search --name '^Gridrush$' 2>/dev/null)" ]; }
# The title has begun: its first pieces drop onto the black screen start-up leaves.
shows_picture() { [ "$(convert "$out/look.png" -format '%[fx:maxima>0]' info:)" = 1 ]; }
# The split screen of a demonstration race: its divider, rows 238 and 239, in one colour, not black.
# The finished title has two colours in row 239; both rows of one look are needed.
shows_demo() { [ "$(convert "$out/look.png" -crop 640x2+0+238 +repage -format '%k %[fx:mean>0]' info:)" = "1 1" ]; }
fail() {
  echo "FAIL sanitised game: $*; screenshots in $out"
  # What the game was doing, for a failure seen once on a loaded machine.
  if kill -0 "$pid" 2>/dev/null; then
    echo "  the game still runs: $(ps -o stat=,wchan=,time= -p "$pid")"
    command -v gdb >/dev/null && gdb -q -batch -p "$pid" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' |
      head -n 80 | sed 's/^/    /'
  else
    wait "$pid"
    echo "  the game has ended, with status $?"
  fi
  box=$(xmessage_on_display) && echo "  a message box is open: $(tr '\0' ' ' <"/proc/$box/cmdline")"
  [ -s "$out/game.out" ] && { echo "  it printed:"; head -n 40 "$out/game.out" | sed 's/^/    /'; }
  exit 1
}
# wait_until SECONDS WHAT QUESTION: looks until the question holds; fails after SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  while :; do
    look && $3 && return 0
    [ "$SECONDS" -ge "$deadline" ] && { cp "$out/look.png" "$out/last-look.png" 2>/dev/null; fail "$2"; }
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $2"
    sleep 0.5
  done
}
# The options menu's highlighted row (0 = START): its label is the one drawn in white.
lit_row() {
  local r v best=0 best_v=-1
  shot "$out/menu-now.png"
  for r in $(seq 0 11); do
    v=$(convert "$out/menu-now.png" -crop 250x23+160+$((100 + 25 * r)) +repage -colorspace Gray \
      -format '%[fx:int(1000 * maxima)]' info:)
    [ "$v" -gt "$best_v" ] && { best=$r; best_v=$v; }
  done
  echo "$best"
}
# A key press may move the highlight by one row or two, so every press is looked at.
go_to_row() {
  local i r
  for i in $(seq 1 30); do
    r=$(lit_row)
    [ "$r" -eq "$1" ] && return 0
    if [ "$r" -lt "$1" ]; then press s 0.1 0.3; else press w 0.1 0.3; fi
  done
  fail "menu row $1 could not be reached"
}

# Each wait is for what the step needs, from the moment it can begin: start-up under the
# sanitizers on a loaded machine may take long, and the demonstration comes once the title has
# been idle for 20 seconds of its own time.
wait_until 600 "the game's window within ten minutes of the start" shows_window
wait_until 600 "the title within ten minutes of the game's window" shows_picture
wait_until 120 "a demonstration race within two minutes of the title's first picture" shows_demo
snap demonstration
sleep 10
press Return 0.3 5 && snap title-again     # Enter ends the demonstration: the title starts over
press Return 0.3 4 && snap menu            # and Enter leaves it
# Button 1 held on MUSIC TO PLAY restarts the song at every menu step: first the title song,
# which plays already, then song 2.
go_to_row 7
press f 1.5
press d 0.15 0.3
press f 1.5 && snap music
for i in $(seq 1 14); do press w 0.15 0.3; done
press f 0.3 12 && snap race                # START
press Escape 0.3 5 && snap records
press f 0.3 4 && snap menu-again
for i in $(seq 1 14); do press s 0.15 0.3; done
snap exit-row
press f 0.3 0                              # EXIT
await_exit "$pid" 60
status=$EXIT_STATUS
trap stop_xvfb EXIT
[ "$status" = running ] && { kill "$pid"; wait "$pid"; fail "the game did not leave after EXIT"; }
if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/game.out"; then
  grep -E -A 30 'ERROR:|runtime error' "$out/game.out" | head -n 80
  fail "a sanitizer spoke"
fi
[ "$status" = 0 ] || fail "exit status $status after EXIT"
# The synthesiser loses a file buffer on every play_midi. Only two songs may have been started:
# song 0 by the first title and song 2 by the menu; the later titles and every further step of
# the held button wind the playing song back.
songs=$(awk '$3 == "play_midi" { print $1 }' "$out/game.out")
[ "${songs:-0}" -le 2 ] || fail "$songs songs started, each leaking a file buffer"
echo "ok sanitised game: title, demonstration, title, menu and its music, race, records, EXIT; no leak"
