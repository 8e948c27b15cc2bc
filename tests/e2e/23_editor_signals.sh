#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the editor without a question and without losing work: with nothing
# unsaved it ends with status 0 and writes nothing; with unsaved changes it writes them to
# NAME~recovered beside the file (the file itself untouched; a link planted at that name is never
# followed, the copy takes the next name) and ends with status 0, and the next
# time that file is opened the editor offers the copy; a dialog open at the time does not hold it;
# and 50 signals sent at moments spread over a change being made never end in an abort.
set -u
. "$(dirname "$0")/editor.sh" "$1" "$2" "23 editor signals"
begin_journey

cp "$E2E_SOURCE/tracks/track2.txt" "$WORK/track2.txt"
cp "$WORK/track2.txt" "$WORK/track2.before"

# Sends signal $1 to the editor and expects it to end with status 0 within 10 seconds.
signal_and_expect_clean_end() {
  kill "-$1" "$EDITOR_PID"
  await_exit "$EDITOR_PID" 10
  [ "$EXIT_STATUS" = 0 ] || fail "SIG$1 ended the editor with status $EXIT_STATUS, expected 0 ($2)"
  EDITOR_PID=""
}

# Nothing unsaved: each signal ends it at once, and no file is written.
for sig in TERM INT HUP; do
  start_editor track2.txt
  wait_for_title 10 'track2.txt - 0 problems - Opened'
  signal_and_expect_clean_end "$sig" "nothing unsaved"
  [ -e "$WORK/track2.txt~recovered" ] && fail "SIG$sig with nothing unsaved wrote a recovery copy"
done
cmp -s "$WORK/track2.txt" "$WORK/track2.before" || fail "a signal changed the file"
pass "SIGTERM, SIGINT and SIGHUP with nothing unsaved: status 0, no file written"

# Unsaved changes: the copy beside the file holds them, the file does not.
start_editor track2.txt
wait_for_title 10 'track2.txt - 0 problems - Opened'
press_keys minus minus r
drag_blocks 20 20 50 50
wait_for_title 5 'track2.txt \*'
signal_and_expect_clean_end TERM "unsaved changes"
[ -f "$WORK/track2.txt~recovered" ] || fail "no recovery copy after SIGTERM with unsaved changes"
cmp -s "$WORK/track2.txt" "$WORK/track2.before" || fail "the signal wrote over the file itself"
cmp -s "$WORK/track2.txt~recovered" "$WORK/track2.txt" && fail "the recovery copy does not hold the changes"
grep -q 'kept in .*track2.txt~recovered' "$WORK/editor.out" || fail "the editor did not say where the changes are"
"$TRACKC" --check "$WORK/track2.txt~recovered" >/dev/null 2>&1 || fail "the recovery copy is not the track"
cp "$WORK/track2.txt~recovered" "$WORK/recovered.before"
pass "SIGTERM with unsaved changes: status 0, the changes in track2.txt~recovered, the file untouched"

# Another user's link planted at the copy's name in a shared folder: the copy is made new under
# the next name, and the file the link names is not touched.
mv "$WORK/track2.txt~recovered" "$WORK/first-copy.txt"
echo "not the editor's" >"$WORK/victim.txt"
ln -s "$WORK/victim.txt" "$WORK/track2.txt~recovered"
start_editor track2.txt
wait_for_title 10 'track2.txt - 0 problems - Opened'
press_keys minus minus r
drag_blocks 30 30 40 40
wait_for_title 5 'track2.txt \*'
signal_and_expect_clean_end TERM "a link at the copy's name"
[ "$(cat "$WORK/victim.txt")" = "not the editor's" ] || fail "the recovery copy was written through the planted link"
[ -L "$WORK/track2.txt~recovered" ] || fail "the planted link was replaced"
[ -f "$WORK/track2.txt~recovered-2" ] && [ ! -L "$WORK/track2.txt~recovered-2" ] ||
  fail "no recovery copy of its own after SIGTERM beside a planted link: $(ls "$WORK")"
grep -q 'kept in .*track2.txt~recovered-2' "$WORK/editor.out" || fail "the editor did not say where the changes are"
rm "$WORK/track2.txt~recovered" "$WORK/track2.txt~recovered-2" "$WORK/victim.txt"
mv "$WORK/first-copy.txt" "$WORK/track2.txt~recovered"
pass "SIGTERM beside a planted link: the changes in track2.txt~recovered-2, the link and its file untouched"

# Opened next time, the copy is offered; Recover opens it unsaved, Save writes it and removes it.
start_editor track2.txt
sleep 1
snap recovery_offered
press_keys r
wait_for_title 10 'track2.txt \* - .*Recovered'
press_keys ctrl+s
wait_for_title 10 'track2.txt - .*Saved'
cmp -s "$WORK/track2.txt" "$WORK/recovered.before" || fail "Save after Recover did not write the recovered track"
[ -e "$WORK/track2.txt~recovered" ] && fail "the recovery copy is still there after the track was saved"
pass "the next opening offered the copy; Recover and Save put the changes in the file and removed the copy"

# A signal while the open dialog is up closes it and keeps the unsaved change.
press_keys b
click_block 30 30
wait_for_title 5 'track2.txt \*'
press_keys ctrl+o
sleep 0.5
snap open_dialog
signal_and_expect_clean_end HUP "the open dialog up"
[ -f "$WORK/track2.txt~recovered" ] || fail "no recovery copy after SIGHUP in the open dialog"
rm -f "$WORK/track2.txt~recovered"
pass "SIGHUP with the open dialog up: status 0 and the recovery copy"

# 50 signals, each at its own moment after a click that paints (and so compiles and redraws).
signals=(TERM INT HUP)
copies=0
for try in $(seq 0 49); do
  rm -f "$WORK/untitled.txt~recovered"
  start_editor
  click_block $((10 + try)) 40
  sleep "0.0$((try % 10))"
  signal_and_expect_clean_end "${signals[$((try % 3))]}" "try $try, 0.0$((try % 10)) s after a click"
  if [ -e "$WORK/untitled.txt~recovered" ]; then
    grep -qx grid "$WORK/untitled.txt~recovered" || fail "try $try: the recovery copy is no track source"
    copies=$((copies + 1))
  fi
done
# A signal may come before the click is taken; most come after it.
[ "$copies" -gt 0 ] || fail "none of the 50 signals came after a change: the tries never had work to keep"
pass "50 signals at moments spread over a change being made: status 0 every time, never an abort ($copies kept a change)"
