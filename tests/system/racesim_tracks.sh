#!/usr/bin/env bash
# Whole races on every shipped track through racesim: the check with computer cars (four of them at
# every difficulty, and a full field of five with each of ten seeds) sees every car finish three laps
# within five minutes, no car ever two seconds without progress, and the last car home soon after the
# first; a full field at every difficulty and with several seeds finishes too, every lap of every car
# between 25 and 90 seconds; with a human car that holds only the throttle, that car drives straight
# ahead and the others still finish.
set -uo pipefail
build=${1:?build dir}
sim="$build/racesim"
game="$build/game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The check with computer cars gives each race five minutes of race time for its three laps.
# Racing starts on tick 166, when race clock 0 first passes 550 hundredths.
RACING_FROM=166
# The check marks every spell of two seconds without progress; a shipped track has none, whoever
# drives it and whatever the seed: a hazard may cost a car time, never hold it.
PROVE_SEEDS="1 2 3 4 5 6 7 8 9 10"
# The last car of a race of the check finishes within this many ticks of the first (ten seconds):
# further back, it was held somewhere the others were not.
SPREAD_LIMIT=300
# The throttle-only car must hold its heading for the first two seconds of racing.
STRAIGHT_TICKS=60
# Three laps in five minutes of race time, as the check with computer cars allows them.
LAPS=3
FINISH_LIMIT=9000
# A lap of any track, from the start of racing or the end of the lap before, lasts 25 to 90 seconds
# of 30 ticks.
LAP_MIN_TICKS=750
LAP_MAX_TICKS=2700
# The options menu's largest field.
FIELD=5
# A race picks the random turns on ice by the seed.
SEEDS="1 2 3"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

shopt -s nullglob
tracks=("$game"/track*.map)
if [ ${#tracks[@]} -eq 0 ]; then
  echo "FAIL: no track*.map in $game"
  exit 1
fi

# Reads a trace on standard input; prints one line per lap that is too short or too long and exits 1
# if any. A car's lap ends on the tick its lap count goes up; finishing the last one puts it up twice.
check_lap_times() {
  awk -v from="$RACING_FROM" -v laps="$LAPS" -v lo="$LAP_MIN_TICKS" -v hi="$LAP_MAX_TICKS" '
    NF == 13 {
      t = $1; car = $2; lap = $10
      if (!(car in last)) { last[car] = lap; began[car] = from }
      if (lap > last[car] && last[car] < laps) {
        ticks = t - began[car]
        if (ticks < lo || ticks > hi) {
          printf "car %d lap %d took %.1f seconds\n", car, last[car] + 1, ticks / 30
          bad = 1
        }
        began[car] = t
      }
      last[car] = lap
    }
    END { exit bad }'
}

# Checks a race's summary lines: every car finished, by FINISH_LIMIT.
check_all_finished() {
  awk -v limit="$FINISH_LIMIT" '
    $1 == "car" {
      if ($12 < 0) { printf "car %d did not finish (%d laps)\n", $2, $6; bad = 1 }
      else if ($12 > limit) { printf "car %d finished on tick %d, after %d\n", $2, $12, limit; bad = 1 }
    }
    END { exit bad }'
}

# Checks the report of the check in $work/report, for a field of $2 cars: three races done with
# every car finished, not one spell without progress, and the field home within SPREAD_LIMIT.
check_report() {
  local what=$1 field=$2
  grep -q '^check done races 3 finished 1 stuck 0$' "$work/report" || fail "$what: $(tail -1 "$work/report")"
  awk '$1 == "stuck" {
      printf "race %d car %d held near cell (%d, %d) for %d ticks from tick %d (lap %d, checkpoint %d); ", $2, $3, $5 / 32, $7 / 32, $11, $9, $13, $15
      bad = 1
    }
    END { exit bad }' "$work/report" >"$work/why" || fail "$what: $(cat "$work/why")"
  awk -v field="$field" -v limit="$SPREAD_LIMIT" '
    $1 == "car" { cars[$2]++; t = $9; if (!($2 in lo) || t < lo[$2]) lo[$2] = t; if (t > hi[$2]) hi[$2] = t }
    END {
      for (r = 1; r <= 3; r++) {
        if (cars[r] != field) { printf "race %d has %d cars; ", r, cars[r]; bad = 1 }
        else if (hi[r] - lo[r] > limit) { printf "race %d: last car home %d ticks after the first; ", r, hi[r] - lo[r]; bad = 1 }
      }
      exit bad
    }' "$work/report" >"$work/why" || fail "$what: $(cat "$work/why")"
}

for track in "${tracks[@]}"; do
  name=$(basename "$track")
  # Four computer cars at every difficulty, as the editor's check runs them.
  "$sim" --track "$track" --prove >"$work/report" 2>"$work/err"
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$name: not every car finished (status $status) $(cat "$work/err") $(grep -E '^(race|car) ' "$work/report" | grep ' finished 0 ' | tr '\n' ';')"
  fi
  check_report "$name" 4

  # The same check with a full field, seed by seed.
  for seed in $PROVE_SEEDS; do
    "$sim" --track "$track" --prove --cars "$FIELD" --seed "$seed" >"$work/report" 2>"$work/err"
    status=$?
    [ "$status" -eq 0 ] || fail "$name, $FIELD cars, seed $seed: not every car finished (status $status) $(cat "$work/err")"
    check_report "$name, $FIELD cars, seed $seed" "$FIELD"
  done

  # A full field, at every difficulty and with each seed.
  for difficulty in 0 1 2; do
    for seed in $SEEDS; do
      race="$name, $FIELD cars, difficulty $difficulty, seed $seed"
      "$sim" --track "$track" --cars "$FIELD" --laps "$LAPS" --difficulty "$difficulty" --seed "$seed" --trace \
        >"$work/trace" 2>"$work/err"
      status=$?
      [ "$status" -eq 0 ] || fail "$race: racesim status $status $(cat "$work/err")"
      grep '^car ' "$work/trace" | check_all_finished >"$work/why" || fail "$race: $(tr '\n' ';' <"$work/why")"
      check_lap_times <"$work/trace" >"$work/why" || fail "$race: $(tr '\n' ';' <"$work/why")"
    done
  done

  # Car 0 holds only the throttle: it never turns by itself and never finishes.
  printf '1 1\n' >"$work/keys.txt"
  "$sim" --track "$track" --cars 4 --laps 3 --human "$work/keys.txt" --max-ticks 12000 --trace \
    >"$work/trace" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$name with a human car: status $status, wanted 1 (the limit)"
  # Shoves from the neighbours in the grid may move it sideways, but it keeps heading up.
  awk -v from="$RACING_FROM" -v n="$STRAIGHT_TICKS" '
    NF == 13 && $2 == 0 && $1 == from { y0 = $4 }
    NF == 13 && $2 == 0 && $1 <= from + n {
      if ($5 != 0) { printf "tick %d: angle %d\n", $1, $5; bad = 1; exit }
      if ($1 == from + n && $4 >= y0) { printf "tick %d: y %d, not above %d\n", $1, $4, y0; bad = 1 }
    }
    END { exit bad }' "$work/trace" >"$work/why" ||
    fail "$name: the throttle-only car did not drive straight ahead: $(cat "$work/why")"
  awk '$1 == "car" && $2 == 0 && $12 != -1 { bad = 1 } END { exit bad }' "$work/trace" ||
    fail "$name: the throttle-only car finished"
  grep '^car [1-3] ' "$work/trace" | awk '$12 == -1 { bad = 1; print "car " $2 " did not finish" } END { exit bad }' \
    >"$work/why" || fail "$name with a human car: $(tr '\n' ';' <"$work/why")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) over ${#tracks[@]} track(s)"
  exit 1
fi
echo "racesim on ${#tracks[@]} track(s): every race finished"
