#!/usr/bin/env bash
# A track from nothing, raced in the real game, in a handful of inputs: a ring of road painted with
# the rectangle tool, the start placed, "Place checkpoints along the road" with no problems left,
# the check with computer cars, and "Race it in the game": the game opens on a fresh folder that
# holds the track as track 1, its menu shows that track, and a race starts on it. Every input a
# new user makes is counted, and there are fewer than 20. Then the New dialog's scale and title,
# the eyedropper, and the message log.
set -u
. "$(dirname "$0")/editor.sh" "$1" "$2" "22 editor race in game"
REFERENCE_TOOL=$E2E_BUILD/tests/e2e/e2e_reference
PICTURE="python3 $E2E_SOURCE/tests/e2e/picture.py"
export E2E_PALETTE=$WORK/palette.txt
export TMPDIR=$WORK/tmp
begin_journey
mkdir -p "$TMPDIR"
(cd "$E2E_BUILD/game" && "$REFERENCE_TOOL" palette >"$E2E_PALETTE") || fail "cannot read the game palette"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
start_editor
wait_for_title 10 'new track - [0-9]+ problems?'

# Screenshots the picture questions can read.
game_snap() {
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
  LAST_SHOT=$(printf '%s/%02d_%s.png' "$SHOTS" "$SHOT_NUMBER" "$1")
  import -window root -depth 8 ppm:- 2>/dev/null | $PICTURE save "$LAST_SHOT" >/dev/null || fail "cannot take a screenshot ($1)"
}

INPUTS=0
input() { INPUTS=$((INPUTS + 1)); }

# The whole map in view at 4 pixels a cell (a view choice, not counted: any zoom serves).
press_keys minus minus
wait_for_title 5 'Zoom 4 pixels'

# Road over blocks 8 to 66, then the legend's next ground, grass, inside it: a ring.
press_keys r; input
drag_blocks 8 8 66 66; input
press_keys Tab; input
wait_for_title 5 "Painting with '\.' meadow grass"
drag_blocks 14 14 60 60; input
press_keys s; input
click_block 12 44; input
wait_for_title 5 'Tool: Start'
snap ring_and_start
press_keys ctrl+k; input
wait_for_title 10 '[0-9]+ checkpoints placed along the road: no problems'
wait_for_title 10 ' - 0 problems'
snap checkpoints_placed
pass "a ring, its start and $(title | grep -Eo '[0-9]+ checkpoints') along the road in $INPUTS inputs, with no problems"

press_keys F6; input
wait_for_title 120 'Check: every car of every race finished'
snap checked
pass "the check with computer cars: every car of every race finished"

# Race it in the game: the game's window comes up over the editor's.
press_keys F9; input
wait_for_title 10 'Racing in the game: choose track 1'
GAME_WINDOW=""
for i in $(seq 1 200); do
  GAME_WINDOW=$(xdotool search --name '^Gridrush' 2>/dev/null | head -n 1)
  [ -n "$GAME_WINDOW" ] && break
  sleep 0.05
done
[ -n "$GAME_WINDOW" ] || fail "no game window after Race it in the game"
race_dir=$(ls -d "$TMPDIR"/gridrush-race-* 2>/dev/null | head -n 1)
[ -n "$race_dir" ] && [ -s "$race_dir/track1.map" ] || fail "no fresh folder with track1.map under $TMPDIR"
cp "$race_dir/track1.map" "$WORK/raced.map"
# The map raced is the track as the compiler makes it: the editor's source, saved, compiled.
# The game runs under the editor's keeper of the race folder.
game_pid=$(pgrep -P "$(pgrep -P "$EDITOR_PID" | head -n 1)" | head -n 1)
[ -n "$game_pid" ] && [ "$(readlink "/proc/$game_pid/cwd")" = "$race_dir" ] ||
  fail "the game does not run in the race folder (its folder: $(readlink "/proc/$game_pid/cwd" 2>/dev/null))"
pass "the game runs in $race_dir, which holds the edited track as track1.map"

# Its title, Enter, then its options menu.
sleep 2
xdotool mousemove 320 240
hold_key Return; input
deadline=$((SECONDS + 20))
while :; do
  game_snap game_menu
  answer=$($PICTURE menu_row "$LAST_SHOT" 255 15) && break
  [ "$SECONDS" -ge "$deadline" ] && fail "the game's options menu does not open: $answer"
  sleep 0.5
done
pass "the game's options menu opened, row $answer highlighted"
# On track 1, the track it opens on, the minimap is the edited track, cell for cell.
deadline=$((SECONDS + 10))
until answer=$($PICTURE minimap "$LAST_SHOT" "$WORK/raced.map"); do
  [ "$SECONDS" -ge "$deadline" ] && fail "the game's menu does not show the edited track: $answer"
  sleep 0.5
  game_snap game_menu
done
pass "the game's menu shows the edited track as track 1: $answer"

# START (the row above the one the menu opens on), then button 1 of W, A, S, D: the race.
hold_key w 0.1; input
sleep 0.3
hold_key f 0.1; input
sleep 4
game_snap race
$PICTURE menu_row "$LAST_SHOT" 255 15 >/dev/null && fail "the menu is still shown after START"
[ "$(colours_in "$LAST_SHOT" 640x400+0+40)" -gt 8 ] || fail "the race shows no track"
pass "a race started on the edited track"
[ "$INPUTS" -lt 20 ] || fail "a new user needed $INPUTS inputs, 20 or more"
pass "from nothing to racing the track in the game: $INPUTS inputs"

# The game ends with Esc and EXIT; the editor notices, and the race folder goes.
kill "$game_pid" 2>/dev/null
wait_for_title 10 'The game has ended'
[ ! -e "$race_dir" ] || fail "the race folder $race_dir is left behind"
pass "the game ended, and the editor took its folder away"

# The eyedropper: I over the ring's road paints with road again.
press_keys b
xdotool mousemove "$(block_x 10)" "$(block_y 30)"
sleep 0.2
press_keys i
wait_for_title 5 "Painting with '#' road, picked from block \(10, 30\)"
pass "I picked the road under the pointer"

# New asks for the title and the scale; the unsaved ring is discarded on the way.
press_keys ctrl+n
sleep 0.5
press_keys d
sleep 0.5
snap new_dialog
xdotool type --delay 40 "Fives"
# The dialog stands in the middle of the window: the scale 5 choice is the fourth, then OK.
dialog_x=$(((1024 - 380) / 2))
dialog_y=$(((768 - 180) / 2))
# The library's dialogs look at the buttons as they poll: each press is held a moment.
dialog_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.2
}
dialog_click $((dialog_x + 30)) $((dialog_y + 60 + 14 * 3 + 6))
dialog_click $((dialog_x + 140)) $((dialog_y + 66 + 14 * 6 + 9))
wait_for_title 5 'New track at scale 5: a grid of 30 x 30 blocks'
press_keys ctrl+s
sleep 0.5
xdotool type --delay 40 fives.txt
press_keys Return
wait_for_title 10 'fives.txt - [0-9]+ problems? - Saved'
grep -qx 'title Fives' "$WORK/fives.txt" || fail "the new track's title is not the one typed"
grep -qx 'scale 5' "$WORK/fives.txt" || fail "the new track's scale is not the one chosen"
pass "New asked for the title and the scale: $(grep -E '^(title|scale)' "$WORK/fives.txt" | tr '\n' ' ')"

# The message log keeps every message since the start, with its time.
press_keys F2
sleep 0.5
snap message_log
[ "$(colours_in "$LAST_SHOT" 1000x700+0+30)" -gt 2 ] || fail "the message log page is empty"
press_keys Escape
pass "the message log shows the messages"

# The editor ends before the game: the game goes on, and the race folder goes when it ends. A
# shipped track, in an editor of its own.
kill "$EDITOR_PID"
await_exit "$EDITOR_PID" 10
cp "$E2E_SOURCE/tracks/track1.txt" "$WORK/shipped.txt"
start_editor shipped.txt
wait_for_title 20 'shipped.txt - 0 problems'
press_keys F9
wait_for_title 10 'Racing in the game: choose track 1'
race_dir=""
for i in $(seq 1 100); do
  race_dir=$(ls -d "$TMPDIR"/gridrush-race-* 2>/dev/null | head -n 1)
  [ -n "$race_dir" ] && break
  sleep 0.05
done
[ -n "$race_dir" ] || fail "no race folder for the second race"
keeper=$(pgrep -P "$EDITOR_PID" | head -n 1)
game_pid=""
for i in $(seq 1 100); do
  game_pid=$(pgrep -P "$keeper" | head -n 1)
  [ -n "$game_pid" ] && break
  sleep 0.05
done
[ -n "$game_pid" ] || fail "no game under the race folder's keeper"
kill -TERM "$EDITOR_PID"
await_exit "$EDITOR_PID" 10
[ "$EXIT_STATUS" = running ] && fail "the editor still runs after SIGTERM"
EDITOR_PID=""
kill -0 "$game_pid" 2>/dev/null || fail "the game ended with the editor"
[ -d "$race_dir" ] || fail "the race folder went while its game still runs"
kill "$game_pid"
for i in $(seq 1 100); do
  [ -e "$race_dir" ] || break
  sleep 0.05
done
[ ! -e "$race_dir" ] || fail "the race folder $race_dir is left behind by a game that outlived the editor"
pass "the editor ended first; the race folder went when the game ended"
