#!/usr/bin/env bash
# A start-up message box is open (the data-file message of the game, the editor's the same) and the
# program gets an end signal, or is killed outright: the program ends by that signal at once, and
# its box goes with it; no xmessage stays on the screen.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "19 message box signals"
begin_journey
[ -x "$GAME_SOURCE/gridrush-edit" ] || fail "$GAME_SOURCE/gridrush-edit has not been built"

# A folder of the program PROGRAM (a copy, so it reads this folder) and the built files but race.dat.
folder_without_race_dat() {
  local dir=$WORK/$1
  GAME=$dir link_game_folder
  rm "$dir/race.dat"
  [ -L "$dir/$1" ] && rm "$dir/$1" && cp "$GAME_SOURCE/$1" "$dir/"
  echo "$dir"
}

signal_number() { kill -l "$1"; }

while read -r program sig; do
  dir=$(folder_without_race_dat "$program")
  start_program "$dir" "./$program"
  text=$(wait_for_xmessage 20) || fail "$program: no message box within 20 s"
  case $text in
    *"Error loading data file."*) ;;
    *) fail "$program: expected the data-file message, got: '$text'" ;;
  esac
  box=$(xmessage_on_display)
  snap "$program-box-before-$sig"
  kill -s "$sig" "$GAME_PID"
  await_exit "$GAME_PID" 10
  [ "$EXIT_STATUS" = running ] && fail "$program still runs 10 s after SIG$sig with its box open"
  want=$((128 + $(signal_number "$sig")))
  [ "$EXIT_STATUS" = "$want" ] || fail "$program: SIG$sig ended it with status $EXIT_STATUS, expected $want"
  GAME_PID=""
  for i in $(seq 1 100); do
    kill -0 "$box" 2>/dev/null && [ "$(ps -o stat= -p "$box" 2>/dev/null | cut -c1)" != Z ] || break
    sleep 0.05
  done
  if kill -0 "$box" 2>/dev/null && [ "$(ps -o stat= -p "$box" 2>/dev/null | cut -c1)" != Z ]; then
    snap "$program-box-left-after-$sig"
    kill "$box"
    fail "$program: its message box (pid $box) is still open 5 s after SIG$sig ended it"
  fi
  pass "$program: SIG$sig with the box open ended it (status $EXIT_STATUS) and its box"
done <<'CASES'
gridrush TERM
gridrush INT
gridrush HUP
gridrush KILL
gridrush-edit TERM
gridrush-edit INT
gridrush-edit HUP
gridrush-edit KILL
CASES
