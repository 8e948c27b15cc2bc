#!/usr/bin/env bash
# Files the editor cannot hold and changes it must not lose: a foreign file on the command line and a
# damaged source chosen in the open dialog are refused with a message, leaving the files and the open
# track as they were; opening another file and the window's close button ask about unsaved changes
# first; a map opens as a source to be saved under a new name.
set -u
. "$(dirname "$0")/editor.sh" "$1" "$2" "21 editor files"
begin_journey
CLOSE_WINDOW=$E2E_BUILD/tests/e2e/e2e_close_window

head -c 3000 /dev/urandom >"$WORK/junk.txt"
printf '\0' >>"$WORK/junk.txt"
cp "$WORK/junk.txt" "$WORK/junk.before"
cp "$E2E_SOURCE/tracks/track2.txt" "$WORK/track2.txt"
# A source whose grid lost its last rows.
head -n 60 "$E2E_SOURCE/tracks/track4.txt" >"$WORK/damaged.txt"
echo end >>"$WORK/damaged.txt"
cp "$WORK/damaged.txt" "$WORK/damaged.before"
cp "$E2E_BUILD/game/track2.map" "$WORK/track2.map"

# A refusal: its message in the title and its box, dismissed with Enter; then the track that stays
# open and the refused file, unchanged beside its copy NAME.before.
expect_refusal() {
  local message=$1 shot_name=$2 open_track=$3 name=$4
  wait_for_title 10 "Not opened: .*$message"
  snap "$shot_name"
  press_keys Return
  sleep 0.3
  case $(title) in *"$open_track"*) ;; *) fail "'$open_track' is not open after the refusal: $(title)" ;; esac
  cmp -s "$WORK/$name" "$WORK/${name%.*}.before" || fail "the refused $name was changed"
}

start_editor junk.txt
expect_refusal 'neither a track source nor a track map' foreign_file "new track" junk.txt
pass "a foreign file is refused with its reason and left alone"

# Open a real source, change it, then ask to open another: Cancel keeps the change.
press_keys ctrl+o
sleep 0.5
xdotool type --delay 40 track2.txt
press_keys Return
wait_for_title 10 'track2.txt - 0 problems - Opened'
press_keys minus minus r Tab
drag_blocks 20 20 50 50
wait_for_title 5 'track2.txt \*'
changed_title=$(title)
press_keys ctrl+o
sleep 0.5
snap open_question
press_keys c
sleep 0.3
case $(title) in *"track2.txt *"*) ;; *) fail "Cancel lost the change: $(title)" ;; esac

# Save the change on the way, then the damaged source is refused and the saved track stays open.
press_keys ctrl+o
sleep 0.5
press_keys s
sleep 0.5
xdotool type --delay 40 damaged.txt
press_keys Return
expect_refusal 'damaged.txt cannot be opened: its grid has' damaged_source "track2.txt - " damaged.txt
cmp -s "$WORK/track2.txt" "$E2E_SOURCE/tracks/track2.txt" && fail "Save on the question did not save the change"
# The change is in the grid: the source keeps its comments, legend and number of lines.
[ "$(wc -l <"$WORK/track2.txt")" = "$(wc -l <"$E2E_SOURCE/tracks/track2.txt")" ] || fail "the saved source lost lines"
diff <(head -n 20 "$WORK/track2.txt") <(head -n 20 "$E2E_SOURCE/tracks/track2.txt") >/dev/null ||
  fail "the saved source's opening lines changed"
pass "the open question saved the change; the damaged source was refused and nothing was lost"

# The window's close button asks too: Cancel stays, Save saves and ends. The brush paints the
# legend's next ground inside the rectangle painted before.
press_keys b Tab
click_block 35 35
wait_for_title 5 'track2.txt \*'
"$CLOSE_WINDOW" "$EDITOR_WINDOW" || fail "cannot press the close button"
sleep 0.5
snap close_question
press_keys c
sleep 0.5
kill -0 "$EDITOR_PID" 2>/dev/null || fail "Cancel on the close question ended the editor"
cp "$WORK/track2.txt" "$WORK/track2.saved"
"$CLOSE_WINDOW" "$EDITOR_WINDOW"
sleep 0.5
press_keys s
await_exit "$EDITOR_PID" 10
[ "$EXIT_STATUS" = 0 ] || fail "the editor did not end after Save on the close question (status $EXIT_STATUS)"
EDITOR_PID=""
cmp -s "$WORK/track2.txt" "$WORK/track2.saved" && fail "the close question's Save wrote nothing"
pass "the close button asked; Cancel stayed, Save wrote the change and ended"

# A map opens as a source at scale 1 with no file of its own and nothing unsaved: Save asks for a
# name, and the source compiles back to the same map. This window is smaller, as --size asks.
start_editor --size 900x700 track2.map
wait_for_title 10 'new track - 0 problems - Opened .*track2.map'
geometry=$(xwininfo -id "$EDITOR_WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$geometry" = 900x700 ] || fail "--size 900x700 made a window of $geometry"
snap map_opened
press_keys ctrl+s
sleep 0.5
xdotool type --delay 40 from-map.txt
press_keys Return
wait_for_title 10 'from-map.txt - 0 problems - Saved'
grep -qx 'scale 1' "$WORK/from-map.txt" || fail "the map was not saved at scale 1"
"$TRACKC" "$WORK/from-map.txt" "$WORK/from-map.map" || fail "the source made from the map does not compile"
cmp -s "$WORK/from-map.map" "$WORK/track2.map" || fail "the source made from the map compiles to another map"
press_keys ctrl+q
await_exit "$EDITOR_PID" 10
[ "$EXIT_STATUS" = 0 ] || fail "Quit with nothing unsaved did not end the editor"
EDITOR_PID=""
pass "a map opened as a source at scale 1, saved under a new name, compiles back to the same map"
