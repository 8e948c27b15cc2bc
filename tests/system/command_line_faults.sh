#!/usr/bin/env bash
# The programs from a shell, where things go wrong around them: no display to open, a standard
# output that cannot be written, an option where a file belongs. Each case ends with its own exit
# status (never a crash) and says what happened on standard error; no case leaves a file behind.
set -u
build=$(cd "$1" && pwd) || exit 1
source_dir=$(cd "$2" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for f in game/gridrush game/track3.map racesim trackc; do
  [ -e "$build/$f" ] || { echo "FAIL: $build/$f has not been built"; exit 1; }
done
track=$source_dir/tracks/track3.txt

# A display number that names no server: no socket, no lock, and nobody answers there.
no_server=""
for n in $(seq 700 999); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  xdpyinfo -display ":$n" >/dev/null 2>&1 && continue
  no_server=:$n
  break
done
[ -n "$no_server" ] || { echo "FAIL: no free display number to try"; exit 1; }

# Each case runs in a folder of its own, so that a stray output file shows. A case is: a name, the
# exit status wanted, what standard error must say, and the command, run by bash with `game`,
# `sim`, `trackc`, `track` (a good track source) and `map` (its map) set.
while IFS='|' read -r name want says command; do
  [ -z "$name" ] && continue
  dir=$work/$name
  mkdir -p "$dir"
  (
    cd "$dir" || exit 99
    export game=$build/game/gridrush sim=$build/racesim trackc=$build/trackc track=$track
    export map=$build/game/track3.map no_server=$no_server
    # Bounded: a program waiting on a display or a pipe must not hold the suite.
    timeout 120 bash -c "$command" 2>"$work/$name.err"
  )
  got=$?
  left=$(ls -A "$dir")
  says=${says//\$no_server/$no_server}
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: exit status $got, wanted $want"
    sed 's/^/  /' "$work/$name.err"
    failures=$((failures + 1))
  elif [ -n "$says" ] && ! grep -qF -- "$says" "$work/$name.err"; then
    echo "FAIL $name: standard error does not say '$says':"
    sed 's/^/  /' "$work/$name.err"
    failures=$((failures + 1))
  elif [ -n "$left" ]; then
    echo "FAIL $name: left files behind: $left"
    failures=$((failures + 1))
  else
    echo "ok $name: status $got, \"$says\""
  fi
done <<'CASES'
no-display|255|no display: DISPLAY is not set|env -u DISPLAY "$game"
empty-display|255|Unable initialize graphics module|DISPLAY= "$game"
display-without-server|255|cannot open the display "$no_server"|DISPLAY=$no_server "$game"
game-help-to-full-disk|1|gridrush: cannot write to standard output: No space left on device|"$game" --help >/dev/full
game-version-to-full-disk|1|gridrush: cannot write to standard output|"$game" --version >/dev/full
game-help-to-closed-output|1|gridrush: cannot write to standard output|"$game" --help >&-
racesim-race-to-full-disk|3|racesim: cannot write to standard output|"$sim" --track "$map" --laps 1 >/dev/full
racesim-trace-to-full-disk|3|racesim: cannot write to standard output|"$sim" --track "$map" --laps 1 --trace >/dev/full
racesim-prove-to-full-disk|3|racesim: cannot write to standard output|"$sim" --track "$map" --prove >/dev/full
trackc-check-to-full-disk|1|trackc: cannot write to standard output|"$trackc" --check "$track" >/dev/full
trackc-check-to-a-pipe|0||"$trackc" --check "$track" | grep -q ": ok, "
trackc-option-as-map|2|trackc: '--check' is not a file|"$trackc" "$track" --check
trackc-option-as-preview|2|trackc: '--prove' is not a file|"$trackc" "$track" out.map --prove
trackc-option-among-sources|2|trackc: '--prove' is not a file|"$trackc" --check "$track" --prove
trackc-short-option-as-map|2|trackc: '-o' is not a file|"$trackc" "$track" -o
CASES
[ "$failures" -eq 0 ]
