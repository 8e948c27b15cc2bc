#!/usr/bin/env bash
# Save As and Export never replace a file without a question: Cancel keeps the file as it was and
# says so, Replace writes it; Export refuses a track with a problem before its dialog, naming the
# first problem; and Export of a source kept in a folder of sources offers the working folder, where
# the game started there looks for its tracks, and says so.
set -u
. "$(dirname "$0")/editor.sh" "$1" "$2" "24 editor replace"
begin_journey

cp "$E2E_SOURCE/tracks/track2.txt" "$WORK/track2.txt"
mkdir -p "$WORK/sources"
cp "$E2E_SOURCE/tracks/track5.txt" "$WORK/sources/track5.txt"
echo "another track's notes" >"$WORK/other.txt"
cp "$WORK/other.txt" "$WORK/other.before"
echo "an older map" >"$WORK/other.map"
cp "$WORK/other.map" "$WORK/other-map.before"

# Chooses `name` in the file dialog that is open: its field emptied, the name typed, Enter.
choose_in_dialog() {
  sleep 0.5
  xdotool key --delay 10 --repeat 40 BackSpace
  xdotool type --delay 40 "$WORK/$1"
  press_keys Return
}

start_editor track2.txt
wait_for_title 10 'track2.txt - 0 problems - Opened'
press_keys minus minus r Tab
drag_blocks 20 20 50 50
wait_for_title 5 'track2.txt \*'

press_keys ctrl+shift+s
choose_in_dialog other.txt
sleep 0.5
snap save_as_question
press_keys c
wait_for_title 5 'track2.txt \* - .*Not saved: other.txt already exists'
cmp -s "$WORK/other.txt" "$WORK/other.before" || fail "Cancel on the question replaced other.txt"
press_keys ctrl+shift+s
choose_in_dialog other.txt
sleep 0.5
press_keys r
wait_for_title 5 'other.txt - .*Saved'
cmp -s "$WORK/other.txt" "$WORK/other.before" && fail "Replace on the question did not write other.txt"
grep -qx grid "$WORK/other.txt" || fail "other.txt is not the track after Replace"
pass "Save As onto another file asked: Cancel kept it, Replace wrote the track"

# The rectangle broke rules; undone, the track exports again.
press_keys ctrl+z
wait_for_title 10 'other.txt \* - 0 problems'
press_keys ctrl+e
choose_in_dialog other.map
sleep 0.5
snap export_question
press_keys c
wait_for_title 5 'Not exported: other.map already exists'
cmp -s "$WORK/other.map" "$WORK/other-map.before" || fail "Cancel on the question replaced other.map"
press_keys ctrl+e
choose_in_dialog other.map
sleep 0.5
press_keys r
wait_for_title 5 'Exported .*other.map'
[ "$(stat -c %s "$WORK/other.map")" = 22510 ] || fail "Replace on the question did not export the map"
pass "Export onto an existing map asked: Cancel kept it, Replace wrote the map"

# A new track (the undone change discarded) has no start: Export says so at once, with no dialog first.
press_keys ctrl+n
sleep 0.5
press_keys d
# New asks for the title and the scale: Enter takes an untitled track at scale 2.
sleep 0.5
press_keys Return
wait_for_title 5 'new track - .*New track'
press_keys ctrl+e
wait_for_title 5 'Not exported: the track has [0-9]+ problems?, first at the track: has no start cell'
snap export_refused
press_keys Return
sleep 0.3
[ -e "$WORK/track.map" ] && fail "a map was written for a track with a problem"
pass "Export of a track with a problem was refused before its dialog, naming the first problem"

press_keys ctrl+o
choose_in_dialog sources/track5.txt
wait_for_title 10 'track5.txt - 0 problems - Opened'
press_keys ctrl+e
sleep 0.5
snap export_offer
press_keys Return
# The window title holds the message's start (the library cuts a long title).
wait_for_title 10 "Exported $WORK/track5.map: the game started in $WORK/"
[ -s "$WORK/track5.map" ] || fail "the export did not write track5.map in the working folder"
[ -e "$WORK/sources/track5.map" ] && fail "the export offered the folder of sources, where the game never looks"
pass "Export of a source in another folder offered the working folder and said the game races it there"
