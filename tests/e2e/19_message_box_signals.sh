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

# The game's own boxes in the options menu: the invalid-map alert (track 1 a text file) and the box
# START raises on a track that cannot be opened (track 1 a FIFO). The library's alert runs a loop
# of its own, which kept the game running after SIGTERM and SIGINT for as long as nobody answered
# it; each signal ends the game as it ends every screen: status 0, nothing left.
GAME_FOLDER=$GAME
while read -r track sig; do
  link_game_folder
  rm "$GAME/track1.map"
  case $track in
    invalid) echo "this is no track map" >"$GAME/track1.map"; said="track1.map: not a track map" ;;
    fifo) mkfifo "$GAME/track1.map"; said="track1.map: cannot open: not a regular file" ;;
  esac
  # --verbose: the reason the map was refused goes to standard error, which says the box is open.
  start_game --verbose
  reach_title
  hold_key Return
  for i in $(seq 1 200); do grep -qF "$said" "$WORK/game.out" && break; sleep 0.05; done
  grep -qF "$said" "$WORK/game.out" || fail "$track track 1: the game did not say \"$said\""
  if [ "$track" = fifo ]; then
    # Up to START, then button 1: the box that says the track cannot be raced.
    sleep 1
    hold_key w
    sleep 0.5
    hold_key f
  fi
  sleep 1
  snap "$track-track-box-before-$sig"
  game_running || fail "$track track 1: the game ended before SIG$sig"
  kill -s "$sig" "$GAME_PID"
  expect_clean_end "SIG$sig with the $track track's box open"
  pass "$track track 1: SIG$sig with its box open ended the game with status 0"
done <<'CASES'
invalid TERM
invalid INT
invalid HUP
fifo TERM
CASES
GAME=$GAME_FOLDER
