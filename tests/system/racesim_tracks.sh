#!/usr/bin/env bash
# Whole races on every shipped track through racesim: at every difficulty and with several seeds a
# full field of computer cars all finish three laps well within the time limit, every lap between
# 25 and 90 seconds, and no car stays stuck; with a human car that holds only the throttle, that car
# drives straight ahead and the others still finish.
set -uo pipefail
build=${1:?build dir}
sim="$build/racesim"
game="$build/game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Three laps must be done in five minutes of race time, against racesim's thirty-minute limit.
FINISH_LIMIT=9000
# Racing starts on tick 166, when race clock 0 first passes 550 hundredths.
RACING_FROM=166
# A car still racing that goes 20 seconds without passing a new checkpoint or completing a lap
# is stuck.
STUCK_TICKS=600
# The throttle-only car must hold its heading for the first two seconds of racing.
STRAIGHT_TICKS=60
# A lap of any track, from the start of racing or the end of the lap before, lasts 25 to 90 seconds
# of 30 ticks.
LAP_MIN_TICKS=750
LAP_MAX_TICKS=2700
LAPS=3
# The options menu's largest field.
FIELD=5
# A race picks the random turns of the ice by the seed.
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

# Reads a trace on standard input; prints one line per car that stays stuck and exits 1 if any.
find_stuck_cars() {
  awk -v from="$RACING_FROM" -v limit="$STUCK_TICKS" '
    NF == 13 {
      t = $1; car = $2; progress = $10 * 1000 + $11
      if (!(car in seen) || progress != seen[car]) { seen[car] = progress; since[car] = t }
      if (since[car] < from) since[car] = from
      if ($13 == 0 && t - since[car] > limit && !(car in stuck)) {
        stuck[car] = 1
        printf "car %d stuck near (%d, %d) from tick %d (lap %d, checkpoint %d)\n", car, $3, $4, since[car], $10, $11
      }
    }
    END { for (c in stuck) exit 1 }'
}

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

# Checks a summary: every car finished, by FINISH_LIMIT.
check_all_finished() {
  awk -v limit="$FINISH_LIMIT" '
    $1 == "car" {
      if ($12 < 0) { printf "car %d did not finish (%d laps)\n", $2, $6; bad = 1 }
      else if ($12 > limit) { printf "car %d finished on tick %d, after %d\n", $2, $12, limit; bad = 1 }
    }
    END { exit bad }'
}

for track in "${tracks[@]}"; do
  name=$(basename "$track")
  for difficulty in 0 1 2; do
    for seed in $SEEDS; do
      race="$name difficulty $difficulty seed $seed"
      "$sim" --track "$track" --cars "$FIELD" --laps "$LAPS" --difficulty "$difficulty" --seed "$seed" --trace \
        >"$work/trace" 2>"$work/err"
      status=$?
      grep -v '^[0-9]' "$work/trace" >"$work/summary"
      if [ "$status" -ne 0 ]; then
        fail "$race: racesim status $status $(cat "$work/err")"
      fi
      if ! check_all_finished <"$work/summary" >"$work/why"; then
        fail "$race: $(tr '\n' ';' <"$work/why")"
      fi
      if ! find_stuck_cars <"$work/trace" >"$work/why"; then
        fail "$race: $(tr '\n' ';' <"$work/why")"
      fi
      if ! check_lap_times <"$work/trace" >"$work/why"; then
        fail "$race: $(tr '\n' ';' <"$work/why")"
      fi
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
