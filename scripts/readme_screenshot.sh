#!/usr/bin/env bash
# Draws the README's picture of a race, docs/race.png, with the frame capture tool from the
# build's generated datafiles: on shipped track N (the first argument, 9 unless given), the shot
# named by the second argument (race-2p unless given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GRIDRUSH_BUILD:-$root/build}
track=${1:-9}
shot=${2:-race-2p}
"$root/scripts/build.sh"
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
(cd "$build/game" && "$build/framecap" --track "track$track.map" --out "$frames")
# -strip: the picture holds no time of making, so the same build gives the same file.
convert "$frames/$shot.bmp" -strip "$root/docs/race.png"
echo "docs/race.png: $shot on track $track"
