#!/usr/bin/env bash
# A track made from nothing in the editor with the pointer and the keys: a ring of road painted with
# the rectangle tool, the start and eighteen checkpoints placed, the problems gone, the source saved
# and the map exported (the same map the compiler makes of the saved source, and one the game's
# loader reads), a drive on it that Esc ends with the track unchanged, and a quit that asks about
# unsaved changes.
set -u
. "$(dirname "$0")/editor.sh" "$1" "$2" "20 editor new track"
begin_journey
start_editor
wait_for_title 10 'new track - [0-9]+ problems?'
snap empty
case $(title) in
  *" 0 problems"*) fail "an empty track has no problems" ;;
esac
pass "the editor starts with a new track and names its problems: $(title)"

# The title, typed over the new track's in its dialog.
press_keys ctrl+t
sleep 0.5
xdotool key --delay 20 --repeat 8 BackSpace
xdotool type --delay 40 Ring
press_keys Return
wait_for_title 5 'Title: Ring'

# The whole map in view at 4 pixels a cell.
press_keys minus minus
wait_for_title 5 'Zoom 4 pixels'

# The ring: the rectangle tool paints road (the legend's first ground, chosen at the start) over
# blocks 8 to 66, then grass, picked in the legend panel, clears blocks 14 to 60 inside it.
press_keys r
drag_blocks 8 8 66 66
wait_for_title 5 'new track \*'
snap road_square
click_at 800 416 # the legend's second row
wait_for_title 5 "Painting with '\.' meadow grass"
press_keys r
drag_blocks 14 14 60 60
sleep 0.3
snap ring
# Undo takes the grass back out of the ring, both redo keys put it back.
press_keys ctrl+z
wait_for_title 5 'Undone'
snap undone
press_keys ctrl+y
wait_for_title 5 'Redone'
press_keys ctrl+z
wait_for_title 5 'Undone'
press_keys ctrl+shift+z
wait_for_title 5 'Redone'
pass "a ring of road painted; undone and redone"

# The start on the left side, the cars facing up it; the checkpoints clockwise round the ring,
# the last two blocks below the start and one to its left, as the computer cars need.
press_keys s
click_block 12 44
wait_for_title 5 'Tool: Start'
press_keys k
problems_before=$(title | grep -Eo '[0-9]+ problems?' | grep -Eo '[0-9]+')
for block in 11,41 11,32 11,20 14,11 24,10; do
  click_block "${block%,*}" "${block#*,}"
done
wait_for_title 10 'Checkpoint 4 placed'
# Half way round the problem list names what is still missing; a click on its first problem says
# which and where (the list's first line, under its title at the panel's row 516, below the
# legend's four rows).
wait_for_title 10 ' - [1-9][0-9]* problems? - '
click_at 760 532
wait_for_title 5 'Problem 1 at (cell|line|the track)'
snap problem_chosen
press_keys k
for block in 36,10 48,10 60,11 63,20 63,32 63,44 63,56 56,63 44,63 32,63 20,63 12,56 11,47; do
  click_block "${block%,*}" "${block#*,}"
done
wait_for_title 10 'Checkpoint 17 placed'
wait_for_title 10 ' - 0 problems'
snap no_problems
pass "start and checkpoints placed: the problem list went from $problems_before to none"

# A menu opened with a click shows at once, with the pointer left where it clicked: its white
# frame stands over the map until Esc closes it.
xdotool mousemove 20 8
sleep 0.1
xdotool click 1
for i in $(seq 1 100); do
  snap file_menu
  [ "$(pixel "$LAST_SHOT" 318 50)" = "255,255,255" ] && break
  [ "$i" = 100 ] && fail "the File menu opened with a click did not show until the pointer moved"
  sleep 0.1
done
press_keys Escape
xdotool mousemove 300 300
pass "the File menu showed at once on its click"

# Save: the file selector opens in the work folder; the name is typed and Enter saves.
press_keys ctrl+s
sleep 0.5
snap save_dialog
xdotool type --delay 40 ring.txt
press_keys Return
wait_for_title 10 'ring.txt - 0 problems - Saved'
[ -s "$WORK/ring.txt" ] || fail "no ring.txt written"
grep -qx 'title Ring' "$WORK/ring.txt" || fail "the saved source has not the title typed"
# The grid's rows follow its "grid" line: row 40 is road at block 10 and grass inside at block 40.
row=$(awk '/^grid$/ {g = NR} g && NR == g + 41' "$WORK/ring.txt")
[ "${row:10:1}${row:40:1}" = "#." ] || fail "the saved ring is not road round grass: row 40 is $row"
"$TRACKC" --check "$WORK/ring.txt" >"$WORK/check.out" 2>&1 || fail "the compiler refuses the saved source: $(cat "$WORK/check.out")"
pass "saved, and the compiler accepts it: $(cat "$WORK/check.out")"

# Export: the selector offers ring.map beside the source.
press_keys ctrl+e
sleep 0.5
snap export_dialog
press_keys Return
wait_for_title 10 'Exported'
[ -s "$WORK/ring.map" ] || fail "no ring.map written"
"$TRACKC" "$WORK/ring.txt" "$WORK/compiled.map" || fail "the compiler cannot compile the saved source"
cmp -s "$WORK/ring.map" "$WORK/compiled.map" || fail "the exported map differs from the compiler's"
probe=$("$MAP_PROBE" "$WORK/ring.map") || fail "the game's loader refuses the exported map"
[ "$probe" = "start 25 89 checkpoints 18" ] || fail "the game's loader finds '$probe'"
pass "exported the compiler's own map; the game's loader finds: $probe"

# The check with computer cars: a progress bar, then every car of every race finished, with the
# report in the panel and the paths on the map; the simulator agrees on the exported map.
press_keys F6
sleep 0.2
snap check_progress
wait_for_title 120 'Check: every car of every race finished'
snap check_report
press_keys F7
wait_for_title 5 'Paths of the MEDIUM race'
snap check_medium_paths
for difficulty in 0 1 2; do
  "$RACESIM" --track "$WORK/ring.map" --cars 4 --laps 3 --difficulty "$difficulty" >"$WORK/race.out" ||
    fail "computer cars did not all finish at difficulty $difficulty in the simulator"
done
pass "the check with computer cars: every car finished three laps at every difficulty, as in the simulator"

# Drive: the race starts in the window; the arrow keys drive; Esc comes back unchanged.
cp "$WORK/ring.txt" "$WORK/ring.before"
press_keys F5
sleep 5
xdotool keydown Up
sleep 2
snap driving
xdotool keyup Up
# The race's 640 x 480 view stands in the middle of the window and shows the track.
[ "$(colours_in "$LAST_SHOT" 640x480+192+144)" -gt 8 ] || fail "the drive shows no race picture"
hold_key Escape
wait_for_title 15 'Drive over'
snap after_drive
cmp -s "$WORK/ring.txt" "$WORK/ring.before" || fail "the drive changed the saved source"
case $(title) in
  *"ring.txt *"*) fail "the drive changed the track" ;;
esac
pass "drove the track with the arrow keys; Esc came back with the track unchanged"

# Help lists the keys.
press_keys F1
sleep 0.5
snap help
press_keys Escape
sleep 0.3

# A change, then Quit asks: Cancel stays, Discard leaves without writing the change. Tab moves the
# paint from grass to the legend's next ground, marsh.
press_keys b Tab
wait_for_title 5 "Painting with 's' marsh"
click_block 40 40
wait_for_title 5 'ring.txt \*'
press_keys ctrl+q
sleep 0.5
snap quit_question
press_keys c
sleep 0.5
kill -0 "$EDITOR_PID" 2>/dev/null || fail "Cancel on the unsaved-changes question closed the editor"
press_keys ctrl+q
sleep 0.5
press_keys d
await_exit "$EDITOR_PID" 10
[ "$EXIT_STATUS" = 0 ] || fail "the editor did not end after Discard (status $EXIT_STATUS)"
EDITOR_PID=""
cmp -s "$WORK/ring.txt" "$WORK/ring.before" || fail "Discard wrote the change"
pass "Quit asked about the unsaved change; Cancel stayed, Discard left the file as saved"
