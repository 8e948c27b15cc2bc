#!/usr/bin/env bash
# Left idle on the title for 20 seconds, a demonstration race starts in split screen with the
# blinking "Press Enter"; Enter ends it and the title sequence starts again from its first piece.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "07 demo"
begin_journey
need_tracks 1
start_game
reach_title

wait_for 40 demo rows "$DIM" 238 239
pass "the idle title handed over to a split-screen demonstration"

top_hint=$(text_reference hint-top big 213 80 "Press Enter")
bottom_hint=$(text_reference hint-bottom big 213 320 "Press Enter")
TOP_BOX=$(text_box big 213 80 "Press Enter")
BOTTOM_BOX=$(text_box big 213 320 "Press Enter")
shown="" hidden=""
for i in $(seq 1 40); do
  snap blink
  if [ -z "$shown" ] && pic shows_text "$LAST_SHOT" "$top_hint" "$BRIGHT" "$TOP_BOX" >/dev/null &&
    pic shows_text "$LAST_SHOT" "$bottom_hint" "$BRIGHT" "$BOTTOM_BOX" >/dev/null; then
    shown=$LAST_SHOT
  elif [ -z "$hidden" ] && pic count "$LAST_SHOT" "$BRIGHT" "$TOP_BOX" 0 0 >/dev/null &&
    pic count "$LAST_SHOT" "$BRIGHT" "$BOTTOM_BOX" 0 0 >/dev/null; then
    hidden=$LAST_SHOT
  fi
  [ -n "$shown" ] && [ -n "$hidden" ] && break
  sleep 0.1
done
[ -n "$shown" ] || fail "\"Press Enter\" never showed in both views at $TOP_BOX and $BOTTOM_BOX"
[ -n "$hidden" ] || fail "\"Press Enter\" never went away"
pass "\"Press Enter\" blinks in both views ($(basename "$shown") shows it, $(basename "$hidden") not)"

pieces=$(title_piece_references)
tap Return
film restart 12
reach_title
film_shows restart title-again dropping $pieces
pass "Enter ended the demonstration and the title sequence started again from its first pieces"
