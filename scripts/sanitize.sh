#!/usr/bin/env bash
# Builds the game, its unit tests, the simulator and the soak tool with AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer on) and runs them on a normal build's datafiles and
# tracks; last, the sanitised game itself goes through every screen under Xvfb.
#
#   scripts/sanitize.sh [GAME_DIR]               every part, one after another (default: build/game)
#   scripts/sanitize.sh --part PART [GAME_DIR]   one part: build, units, racesim, soak or game
#
# The parts after the build run on what it made, and side by side if need be: ./test runs each as a
# test of its own. GRIDRUSH_ASAN_DIR is the build folder (default build-asan), SOAK_RACES the number
# of soak races (default 500). Exit status 0 when every test passed and no sanitizer spoke.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
part=all
if [ "${1:-}" = --part ]; then
  part=${2:?sanitize: --part needs one of build, units, racesim, soak, game}
  shift 2
fi
game=$(cd "${1:-$root/build/game}" && pwd)
asan=${GRIDRUSH_ASAN_DIR:-$root/build-asan}
races=${SOAK_RACES:-500}
jobs=$(nproc)

for f in race.dat track.dat bigpics.dat music.dat track1.map; do
  [ -e "$game/$f" ] || { echo "sanitize: $game/$f is missing; build the game first" >&2; exit 2; }
done

export ASAN_OPTIONS=detect_leaks=1:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:exitcode=86
failures=0

# A sanitizer report anywhere in a run's output counts, whatever the exit status.
sanitizer_spoke() { grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$1"; }


build_part() {
  mkdir -p "$asan"
  # -O1 with line tables only: a third of the compile time of -O2 -g, which on two processors
  # took most of the pass; the sanitizers' reports still name every function, file and line.
  cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DGRIDRUSH_SANITIZE=ON \
    -DGRIDRUSH_ASSETS=OFF >"$asan/configure.log" 2>&1 || { tail -n 40 "$asan/configure.log" >&2; exit 1; }
  # Only what runs here: the unit tests, the tools they and this script start.
  targets=(gridrush trackc racesim soak)
  for t in "$root"/tests/unit/*_test.cpp; do targets+=("$(basename "$t" .cpp)"); done
  cmake --build "$asan" -j"$jobs" --target "${targets[@]}" >"$asan/build.log" 2>&1 ||
    { grep -B2 -A8 'error' "$asan/build.log" | head -n 60 >&2; exit 1; }

  # The sanitised tests and game read the generated files from their own game folder: lend them the
  # normal ones.
  for f in "$game"/*; do
    [ "$(basename "$f")" = gridrush ] && continue
    ln -sfn "$f" "$asan/game/"
  done
}

units_part() {
  # Unit tests only: the scripted ones start the real game or this script again.
  echo "sanitize: unit tests"
  (cd "$asan" && ctest -E '^(system|e2e)_' --output-on-failure -j"$jobs" >"$asan/ctest.log" 2>&1) ||
    { tail -n 60 "$asan/ctest.log"; failures=$((failures + 1)); }
  grep -E 'tests passed|tests failed' "$asan/ctest.log" || true
}

# racesim_one MAP CARS: one sanitised race; says FAIL and returns 1 when it failed or a sanitizer
# spoke.
racesim_one() {
  local map=$1 cars=$2 log status=0
  log=$asan/racesim-$(basename "$map" .map)-$cars.log
  "$asan/racesim" --track "$map" --cars "$cars" --laps 2 --seed "$cars" --max-ticks 20000 \
    >"$log" 2>&1 || status=$?
  if [ "$status" -gt 1 ] || sanitizer_spoke "$log"; then
    echo "FAIL racesim $(basename "$map") --cars $cars: exit status $status"
    head -n 40 "$log"
    return 1
  fi
}

racesim_part() {
  echo "sanitize: simulator on every track"
  local map cars verdicts=$asan/racesim-verdicts
  rm -rf "$verdicts" && mkdir -p "$verdicts"
  # The races are independent: as many side by side as there are processors.
  for map in "$game"/track*.map; do
    for cars in 1 3 5; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
      { racesim_one "$map" "$cars" || touch "$verdicts/$(basename "$map" .map)-$cars"; } &
    done
  done
  wait
  failures=$((failures + $(ls "$verdicts" | wc -l)))
}

soak_part() {
  echo "sanitize: soak, $races races"
  status=0
  (cd "$asan/game" && exec "$asan/soak" --races "$races" --draw-every 10) >"$asan/soak.log" 2>&1 || status=$?
  tail -n 1 "$asan/soak.log"
  if [ "$status" -ne 0 ] || sanitizer_spoke "$asan/soak.log"; then
    echo "FAIL soak: exit status $status"
    grep -E -A 20 'ERROR:|runtime error' "$asan/soak.log" | head -n 60
    failures=$((failures + 1))
  fi
}

game_part() {
  # Twice side by side: with the real fonts, and from a folder whose fonts lack most of what the game
  # writes (capitals and the library's stand-in '^' in the menu font, digits and capitals in the big
  # one), which the game reads before its own.
  echo "sanitize: the game, every screen, with the real fonts and with fonts that lack characters"
  local few=$asan/game-few-characters walk walk_few f
  rm -rf "$few" && mkdir -p "$few"
  python3 "$root/tests/lib/mono_font.py" 65 94 "$few/menu-font"
  python3 "$root/tests/lib/mono_font.py" 48 90 "$few/big-font"
  python3 "$root/tests/lib/replace_entry.py" "$game/bigpics.dat" "$few/half.dat" 0 FONT "$few/menu-font"
  python3 "$root/tests/lib/replace_entry.py" "$few/half.dat" "$few/bigpics.dat" 2 FONT "$few/big-font"
  rm "$few/half.dat" "$few/menu-font" "$few/big-font"
  for f in "$asan"/game/*; do [ -e "$few/$(basename "$f")" ] || ln -s "$f" "$few/"; done
  "$root/tests/soak/sanitized_game.sh" "$asan/game" "$asan/sanitized_game" >"$asan/walk.log" 2>&1 &
  walk=$!
  "$root/tests/soak/sanitized_game.sh" "$few" "$asan/sanitized_game_few_characters" >"$asan/walk-few.log" 2>&1 &
  walk_few=$!
  wait "$walk" || failures=$((failures + 1))
  cat "$asan/walk.log"
  wait "$walk_few" || failures=$((failures + 1))
  cat "$asan/walk-few.log"
}

case $part in
  all) build_part; units_part; racesim_part; soak_part; game_part ;;
  build | units | racesim | soak | game)
    # The parts after the build need what it made.
    [ "$part" = build ] || [ -x "$asan/soak" ] || { echo "sanitize: build the sanitised tools first (--part build)" >&2; exit 2; }
    "${part}_part" ;;
  *) echo "sanitize: no part '$part' (build, units, racesim, soak, game)" >&2; exit 2 ;;
esac

[ "$failures" -eq 0 ] && echo "sanitize: clean"
[ "$failures" -eq 0 ]
