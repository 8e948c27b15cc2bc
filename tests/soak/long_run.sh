#!/usr/bin/env bash
# The real game left alone under a private X server, as in a shop window: the title times out into
# a demonstration race, which returns to the title, over and over. Samples the game's resident
# memory and fails if the game stops or its memory grows.
#
#   tests/soak/long_run.sh [BUILD_DIR] [MINUTES]     (defaults: build, 30)
#
# Writes BUILD_DIR/long_run/memory.csv (seconds, resident KB) and a screenshot every five minutes.
# Memory counts as flat when the largest sample of the last sixth of the run (five minutes of 30)
# is no larger than the largest of the sixth that follows the first fifteenth (two minutes of 30:
# the first demonstration race, its song and its bitmaps all made once), give or take SLACK_KB
# (default 8: two pages).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 1
minutes=${2:-30}
slack=${SLACK_KB:-8}
period=10
. "$root/tests/lib/xsession.sh"
game=$build/game
[ -x "$game/gridrush" ] || { echo "FAIL: $game/gridrush has not been built"; exit 1; }
out=$build/long_run
rm -rf "$out" && mkdir -p "$out"
start_xvfb || exit 1

# Sound goes to ALSA's null device, so the songs and effects play as on a machine with a card.
export HOME=$out/home
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

await_x_server || exit 1
(cd "$game" && exec ./gridrush >"$out/game.out" 2>&1) &
pid=$!
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; stop_xvfb' EXIT
echo "seconds,resident_kb" >"$out/memory.csv"
end=$((minutes * 60))
for ((t = 0; t <= end; t += period)); do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] || { echo "FAIL: the game stopped after $t s"; tail -n 20 "$out/game.out"; exit 1; }
  echo "$t,$rss" >>"$out/memory.csv"
  [ $((t % 300)) -eq 0 ] && shot "$out/screen-$((t / 60))min.png"
  [ "$t" -lt "$end" ] && sleep "$period"
done

# Largest sample between FROM and TO seconds.
largest() { awk -F, -v from="$1" -v to="$2" 'NR > 1 && $1 >= from && $1 <= to && $2 > m { m = $2 } END { print m + 0 }' "$out/memory.csv"; }
warm=$((end / 15))
window=$((end / 6))
early=$(largest "$warm" $((warm + window)))
late=$(largest $((end - window)) "$end")
first=$(awk -F, 'NR == 2 { print $2 }' "$out/memory.csv")
last=$(tail -n 1 "$out/memory.csv" | cut -d, -f2)
echo "long run: $minutes min, resident KB first $first, largest early $early, largest late $late, last $last"
if [ "$late" -gt $((early + slack)) ]; then
  echo "FAIL: resident memory grew by $((late - early)) KB"
  exit 1
fi
echo "ok: resident memory flat"
