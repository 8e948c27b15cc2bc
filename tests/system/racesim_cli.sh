#!/usr/bin/env bash
# racesim's command line: bad arguments and tracks are refused with status 2, the summary and trace
# formats, the tick limit, the held-keys script, and determinism. Tiny maps made here.
set -uo pipefail
build=${1:?build dir}
sim="$build/racesim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# An empty 150 x 150 map with a valid header.
new_map() { { printf 'racer\0\1\0\0\0'; head -c 22500 /dev/zero; } >"$1"; }
# set_cell FILE COLUMN ROW CODE
set_cell() {
  printf "\\$(printf '%03o' "$4")" | dd of="$1" bs=1 seek=$((10 + $2 * 150 + $3)) conv=notrunc status=none
}

# A start cell and nothing else: nobody can complete a lap.
new_map "$work/start_only.map"
set_cell "$work/start_only.map" 40 40 20
# A start cell and a single marker: every tick in the start box is a lap.
cp "$work/start_only.map" "$work/one_marker.map"
set_cell "$work/one_marker.map" 30 30 31
# A start cell and two markers far off: the computer cars drive, nobody completes a lap.
cp "$work/start_only.map" "$work/two_markers.map"
set_cell "$work/two_markers.map" 30 30 31
set_cell "$work/two_markers.map" 100 100 32
# Markers but no start cell.
new_map "$work/no_start.map"
set_cell "$work/no_start.map" 30 30 31
# A wrong signature.
{ printf 'Racer\0\1\0\0\0'; head -c 22500 /dev/zero; } >"$work/bad_signature.map"

# expect_status WANT WHY ARGS...: runs racesim and checks its exit status (and a message for 2).
expect_status() {
  local want=$1 why=$2
  shift 2
  # Bad arguments are refused at once; the limit only keeps a hang from holding the suite.
  timeout 120 "$sim" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq 124 ] && { fail "$why: racesim did not return ($*)"; return; }
  if [ "$got" -ne "$want" ]; then
    fail "$why: status $got, wanted $want ($*)"
  elif [ "$want" -eq 2 ] && ! grep -q '^racesim: ' "$work/err"; then
    fail "$why: no message on standard error"
  fi
}

# ---- bad arguments ----------------------------------------------------------------
ok="$work/one_marker.map"
expect_status 2 "no --track"
expect_status 2 "--track without a file" --track
expect_status 2 "unknown option" --track "$ok" --speed 3
expect_status 2 "--cars 0" --track "$ok" --cars 0
expect_status 2 "--cars 6" --track "$ok" --cars 6
expect_status 2 "--cars not a number" --track "$ok" --cars four
expect_status 2 "--cars with a tail" --track "$ok" --cars 3x
expect_status 2 "--cars without a value" --track "$ok" --cars
expect_status 2 "--laps 0" --track "$ok" --laps 0
expect_status 2 "--laps 100" --track "$ok" --laps 100
expect_status 2 "--difficulty 3" --track "$ok" --difficulty 3
expect_status 2 "--difficulty -1" --track "$ok" --difficulty -1
expect_status 2 "--seed negative" --track "$ok" --seed -5
expect_status 2 "--max-ticks 0" --track "$ok" --max-ticks 0
expect_status 2 "--human file missing" --track "$ok" --human "$work/nothing.txt"
expect_status 2 "--human a device without end" --track "$ok" --human /dev/zero
expect_status 2 "--human a folder" --track "$ok" --human "$work"
grep -q 'not a regular file' "$work/err" || fail "--human a folder: $(head -1 "$work/err")"
mkfifo "$work/fifo"
expect_status 2 "--human a FIFO nobody writes to" --track "$ok" --human "$work/fifo"
expect_status 2 "--track a FIFO" --track "$work/fifo"
expect_status 2 "--human2 drives car 1 of an online race only" --track "$ok" --human2 "$work/nothing.txt"
expect_status 2 "--online with one car: the guest would have none" --track "$ok" --online --cars 1
expect_status 2 "--online with a --human2 file missing" --track "$ok" --online --human2 "$work/nothing.txt"
expect_status 2 "--online and --prove" --track "$ok" --online --prove

# Held-keys scripts that are bad, each for its own reason.
while IFS='|' read -r why text; do
  printf '%b' "$text" >"$work/keys.txt"
  expect_status 2 "script: $why" --track "$ok" --human "$work/keys.txt"
done <<'EOF'
tick 0 is before the first tick|0 1\n
ticks must rise strictly|5 1\n5 U\n
ticks must not fall|9 1\n3 -\n
a letter outside U D L R 1 2|1 X\n
lower case is not a key|1 u\n
a letter twice|1 UU\n
no keys|7\n
an extra field|1 1 2\n
not a number|one 1\n
a comment not at the start of a line|1 1 # go\n
EOF

# Scripts that are fine: comments, blank lines, "-" for nothing held, CR line ends.
printf '# throttle from the start\n\n1 1\n  \n200 -\r\n300 LR12\n# end\n' >"$work/keys.txt"
expect_status 0 "a good script" --track "$ok" --human "$work/keys.txt" --cars 2

# Lines of any length: a 3,000-character comment is one line, and the fault after it is reported
# on its own line number.
long_comment="# $(printf '%3000s' '' | tr ' ' x)"
printf '%s\n1 1\n%s\n2 X\n' "$long_comment" "$long_comment" >"$work/keys.txt"
expect_status 2 "a bad line after long comments" --track "$ok" --human "$work/keys.txt"
grep -q "keys.txt line 4: " "$work/err" || fail "long comments: the fault is not on line 4: $(head -1 "$work/err")"
printf '%s\n1 1\n%s\n200 -\n' "$long_comment" "$long_comment" >"$work/keys.txt"
expect_status 0 "long comments in a good script" --track "$ok" --human "$work/keys.txt" --cars 2
printf '1 1\n2 U\0D\n' >"$work/keys.txt"
expect_status 2 "a zero byte inside a line" --track "$ok" --human "$work/keys.txt"

# ---- tracks that cannot be raced ------------------------------------------------------
expect_status 2 "missing track" --track "$work/none.map"
expect_status 2 "bad signature" --track "$work/bad_signature.map"
grep -q 'bad_signature.map is not a valid track map: the signature is not "racer"' "$work/err" ||
  fail "bad signature: the message does not say why: $(head -1 "$work/err")"
head -c 11000 "$work/start_only.map" >"$work/half.map"
expect_status 2 "a map cut short" --track "$work/half.map"
grep -q 'half.map is not a valid track map: 10990 of its 22500 cells' "$work/err" ||
  fail "a map cut short: $(head -1 "$work/err")"
expect_status 2 "no start cell" --track "$work/no_start.map"

# ---- a race that ends: summary format ---------------------------------------------------
# Three cars in the start box with one marker finish on tick 2 (two laps), slot order deciding the
# positions; the last finish puts seconds_counter to 0 and the race ends when it passes 3, at tick
# 120. The finished cars go on completing a lap every tick: 2 + 118 laps. No lap was timed (the
# countdown was still running), so the best laps are 0'00''00.
"$sim" --track "$ok" --cars 3 --laps 2 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "finished race: status $status"
cat >"$work/want" <<'EOF'
car 0 position 1 laps 120 best 0 0 0 finish_tick 2
car 1 position 2 laps 120 best 0 0 0 finish_tick 2
car 2 position 3 laps 120 best 0 0 0 finish_tick 2
ticks 120 race_over -1
EOF
diff "$work/want" "$work/out" >/dev/null || fail "finished race summary: $(cat "$work/out")"

# ---- the tick limit ----------------------------------------------------------------------
"$sim" --track "$work/start_only.map" --cars 2 --max-ticks 50 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "tick limit: status $status"
cat >"$work/want" <<'EOF'
car 0 position 0 laps 0 best 9 59 99 finish_tick -1
car 1 position 0 laps 0 best 9 59 99 finish_tick -1
ticks 50 race_over 0
EOF
diff "$work/want" "$work/out" >/dev/null || fail "tick limit summary: $(cat "$work/out")"

# ---- trace ---------------------------------------------------------------------------
"$sim" --track "$work/two_markers.map" --cars 2 --max-ticks 200 --trace >"$work/trace" 2>&1
lines=$(wc -l <"$work/trace")
[ "$lines" -eq $((200 * 2 + 2 + 1)) ] || fail "trace: $lines lines, wanted 403"
# Tick 1, car 0: on the start cell (1280, 1280), speed 3 and height 1 as set-up leaves them, no
# velocity, no lap, checkpoint 0, not finished.
read -r t i x y angle speed z xv yv lap cp place fin <"$work/trace"
[ "$t $i $x $y $speed $z $xv $yv $lap $cp $fin" = "1 0 1280 1280 3 1 0 0 0 0 0" ] ||
  fail "trace first line: $(head -1 "$work/trace")"
[ "$place" -ge 1 ] && [ "$place" -le 2 ] || fail "trace first line place $place"
# Car 1 stands 28 pixels to the left; fields are 13 on every trace line.
sed -n 2p "$work/trace" | grep -q '^1 1 1252 1280 ' || fail "trace car 1: $(sed -n 2p "$work/trace")"
awk 'NR <= 400 && NF != 13 { bad = 1 } END { exit bad }' "$work/trace" || fail "trace field count"
# From the end of the countdown (tick 166) computer cars accelerate by 0.3 a tick on the
# empty ground: 3.6 as a float, printed %.9g.
grep -q '^167 1 .* 3.5999999 1 ' "$work/trace" || fail "trace speed format: $(grep '^167 1 ' "$work/trace")"

# ---- held keys ---------------------------------------------------------------------------
# Car 0 holds throttle and right from tick 1; it turns only once racing, by 4 a tick.
printf '1 R1\n' >"$work/keys.txt"
"$sim" --track "$work/start_only.map" --cars 1 --max-ticks 170 --human "$work/keys.txt" --trace \
  >"$work/trace" 2>&1
a165=$(awk '$1 == 165 && $2 == 0 { print $5 }' "$work/trace")
a170=$(awk '$1 == 170 && $2 == 0 { print $5 }' "$work/trace")
[ "$a165" = "0" ] && [ "$a170" = "20" ] || fail "held right: angle $a165 at 165, $a170 at 170"
# Releasing the keys at tick 168 leaves the angle where it was.
printf '1 R1\n168 -\n' >"$work/keys.txt"
"$sim" --track "$work/start_only.map" --cars 1 --max-ticks 170 --human "$work/keys.txt" --trace \
  >"$work/trace" 2>&1
a170=$(awk '$1 == 170 && $2 == 0 { print $5 }' "$work/trace")
[ "$a170" = "8" ] || fail "released right: angle $a170 at 170"

# ---- the check with computer cars -----------------------------------------------------------
expect_status 2 "--prove sets its own laps" --track "$ok" --prove --laps 2
expect_status 2 "--prove sets its own difficulties" --track "$ok" --prove --difficulty 1
expect_status 2 "--prove with too big a field" --track "$ok" --prove --cars 6
expect_status 2 "--prove with a trace" --track "$ok" --prove --trace
expect_status 2 "--prove with a human car" --human "$work/keys.txt" --track "$ok" --prove
expect_status 2 "--prove without a track" --prove
# One marker: every car completes a lap on every tick in the start box, so all four finish on tick
# 3 in slot order, with laps the countdown left untimed, and the check stops there.
"$sim" --track "$ok" --prove >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "prove one marker: status $status"
for r in 1 2 3; do
  grep -qx "race $r difficulty $((r - 1)) finished 1 ticks 3 slowest_lap 0 car 0" "$work/out" ||
    fail "prove one marker, race $r: $(grep "^race $r " "$work/out")"
  for i in 0 1 2 3; do
    grep -q "^car $r $i finished 1 position $((i + 1)) finish_tick 3 laps 3 lap_times 0 0 0 slowest 0 path 2 stuck 0\$" \
      "$work/out" || fail "prove one marker, race $r car $i: $(grep "^car $r $i " "$work/out")"
  done
done
[ "$(tail -1 "$work/out")" = "check done races 3 finished 1 stuck 0" ] || fail "prove one marker: $(tail -1 "$work/out")"
# A full field with another seed: five cars in every race, all finishing on tick 3 in slot order.
"$sim" --track "$ok" --prove --cars 5 --seed 7 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "prove five cars: status $status"
[ "$(grep -c '^car [1-3] [0-4] finished 1 ' "$work/out")" -eq 15 ] && ! grep -q '^car [1-3] [5-9] ' "$work/out" ||
  fail "prove five cars: $(grep '^car ' "$work/out" | tr '\n' ';')"
grep -q '^car 3 4 finished 1 position 5 finish_tick 3 ' "$work/out" || fail "prove five cars: $(grep '^car 3 4 ' "$work/out")"
# No marker: the driver never runs, so each car keeps heading up at its start speed to the top edge
# of the world above its grid place and stays there. Nobody finishes; every car is stuck once a
# race, at its grid x and the top edge, until the five minutes are up.
"$sim" --track "$work/start_only.map" --prove >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "prove without markers: status $status"
[ "$(grep -c '^race [1-3] difficulty [0-2] finished 0 ticks 9000 slowest_lap 0 car -1$' "$work/out")" -eq 3 ] ||
  fail "prove without markers: $(grep '^race ' "$work/out" | tr '\n' ';')"
for r in 1 2 3; do
  for i in 0 1 2 3; do
    # Car centres: car 0 on the start cell (1280, 1280), car k 32k - 4 pixels to its left.
    x=$((1280 + 16 - (i > 0 ? 32 * i - 4 : 0)))
    awk -v r="$r" -v i="$i" -v x="$x" '$1 == "stuck" && $2 == r && $3 == i && $5 == x && $7 == 16 &&
      $9 + $11 == 9000 && $13 == 0 && $15 == 0 { found = 1 } END { exit !found }' "$work/out" ||
      fail "prove without markers, race $r car $i: $(grep "^stuck $r $i " "$work/out")"
  done
done
[ "$(tail -1 "$work/out")" = "check done races 3 finished 0 stuck 12" ] ||
  fail "prove without markers: $(tail -1 "$work/out")"

# ---- demos ---------------------------------------------------------------------------------
# A race of one marker's track recorded, replayed to its end and its trace the same as the race's;
# a demo changed at one tick is caught at that tick; damaged and wrong-track demos are refused.
two="$work/two_markers.map"
expect_status 0 "--record of a race that ends" --track "$ok" --cars 3 --laps 2 --record "$work/race.demo" --trace
cp "$work/out" "$work/recorded.trace"
expect_status 0 "--demo of it agrees" --demo "$work/race.demo" --track "$ok" --trace
grep -qx "demo agrees" "$work/out" || fail "--demo: no \"demo agrees\": $(tail -n 2 "$work/out")"
[ "$(grep -v '^demo ' "$work/out")" = "$(cat "$work/recorded.trace")" ] || fail "--demo: its trace and summary differ from the race's"
# Tick 40's hundredths one more: the race went another way from there.
awk '$1 == "40" && NF >= 8 { $2 = $2 + 1 } { print }' "$work/race.demo" >"$work/changed.demo"
expect_status 4 "--demo of a changed demo" --demo "$work/changed.demo" --track "$ok"
grep -qx "demo differs: the race went another way from tick 40" "$work/out" ||
  fail "--demo of a changed demo says: $(tail -n 1 "$work/out")"
expect_status 2 "--demo on another track" --demo "$work/race.demo" --track "$two"
grep -q "another track" "$work/err" || fail "--demo on another track says: $(cat "$work/err")"
sed 's/^gridrush demo 1$/gridrush demo 7/' "$work/race.demo" >"$work/foreign.demo"
expect_status 2 "--demo of a foreign version" --demo "$work/foreign.demo" --track "$ok"
grep -q "line 1: format version 7" "$work/err" || fail "a foreign version says: $(cat "$work/err")"
head -c 2000 "$work/race.demo" >"$work/cut.demo"
expect_status 2 "--demo of a cut demo" --demo "$work/cut.demo" --track "$ok"
grep -q "cut short" "$work/err" || fail "a cut demo says: $(cat "$work/err")"
expect_status 2 "--demo of a folder" --demo "$work"
mkfifo "$work/fifo.demo"
expect_status 2 "--demo of a FIFO, which must not hang" --demo "$work/fifo.demo"
expect_status 2 "--demo with race options" --demo "$work/race.demo" --laps 3
expect_status 2 "--demo of a demo that names no track, without --track" --demo "$work/race.demo"

# ---- determinism ---------------------------------------------------------------------------
"$sim" --track "$ok" --cars 5 --seed 42 --trace >"$work/a" 2>&1
"$sim" --track "$ok" --cars 5 --seed 42 --trace >"$work/b" 2>&1
cmp -s "$work/a" "$work/b" || fail "two runs with the same seed differ"

# ---- --help ------------------------------------------------------------------------
# Both tools print their usage and every option on standard output and succeed; a help that could
# not be written is no success.
trackc="$build/trackc"
for tool in "$sim" "$trackc"; do
  name=${tool##*/}
  out=$("$tool" --help 2>"$work/err")
  status=$?
  [ "$status" -eq 0 ] || fail "$name --help: status $status"
  [ -s "$work/err" ] && fail "$name --help wrote to standard error: $(cat "$work/err")"
  case $out in
    "usage: $name "*) ;;
    *) fail "$name --help does not begin with its usage: ${out%%$'\n'*}" ;;
  esac
  for word in $([ "$name" = racesim ] && echo "--cars --laps --difficulty --seed --max-ticks --human --trace --online --human2 --prove --record --demo" || echo "--check --prove"); do
    grep -q -- "^ *$word\b\|  trackc $word" <<<"$out" || fail "$name --help does not explain $word"
  done
  "$tool" --help >/dev/full 2>/dev/null && fail "$name --help into a full disk succeeded"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "racesim command line: all checks passed"
