# What the demo journeys share, sourced after journey.sh: the game's demo of a race checked by
# racesim, and played again in the game up to its records screen.

# await_demo_written N: the game has said that it wrote race N's demo (the race is over).
await_demo_written() {
  local i
  for i in $(seq 1 100); do
    grep -q "^demo: race $1 written" "$WORK/game.out" 2>/dev/null && return 0
    sleep 0.2
  done
  fail "the game never said it wrote the demo of race $1"
}

# demo_agrees FILE: racesim runs the demo's race headless and finds the game's own end in it,
# tick for tick (the state's sum after every tick, the places, the lap times, the checksum).
demo_agrees() {
  local out
  out=$(cd "$GAME" && "$E2E_BUILD/racesim" --demo "$1" 2>&1) || fail "racesim refused or disagreed with $1: $out"
  echo "$out" | grep -qx "demo agrees" || fail "racesim's replay of $1 says: $out"
}

# play_demo_to_records FILE RECORDS_REFERENCE: --playdemo shows the race of FILE again, ends it as
# it was ended, says so, and shows the records screen the race left; F leaves it and the game ends
# by itself with status 0.
play_demo_to_records() {
  : >"$WORK/game.out"
  start_game --playdemo "$1"
  wait_for 120 replayed-records matches "$2"
  grep -q "^demo: the race ended as the demo says" "$WORK/game.out" ||
    fail "the game did not find the demo's end in its replay"
  tap f
  await_exit "$GAME_PID" 20
  [ "$EXIT_STATUS" = 0 ] || fail "the game that played the demo ended with status $EXIT_STATUS"
  GAME_PID=""
}
