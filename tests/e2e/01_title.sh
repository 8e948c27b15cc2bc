#!/usr/bin/env bash
# Start-up: the title pieces drop in, the finished title screen shows its art within seconds, and
# its prompt blinks: two screenshots differ in the prompt's box only.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "01 title"
begin_journey
pieces=$(title_piece_references)
start_game
# The pieces drop in for three seconds after the first fade: filmed, and looked at once the prompt
# has been seen, before the title's 20 seconds are up.
film start 10
reach_title 20
pass "the finished title shows its art"

# One screenshot with the prompt and one without, within a few blink cycles (1.7 s each). They are
# taken in bursts of ten and judged after each burst, so that judging on a slow, busy machine
# cannot run the title's 20 seconds out into a demonstration race.
title=$(title_reference)
with_prompt=$(title_prompt_reference)
prompt_box=$(title_prompt_box)
shown="" hidden=""
for round in 1 2 3 4; do
  burst=()
  for i in $(seq 1 10); do
    snap blink
    burst+=("$LAST_SHOT")
    sleep 0.1
  done
  for shot in "${burst[@]}"; do
    if [ -z "$hidden" ] && pic matches "$shot" "$title" >/dev/null; then
      hidden=$shot
    elif [ -z "$shown" ] && pic matches "$shot" "$with_prompt" >/dev/null; then
      shown=$shot
    fi
  done
  [ -n "$shown" ] && [ -n "$hidden" ] && break
done
[ -n "$shown" ] || fail "the prompt \"$TITLE_PROMPT\" never showed in $prompt_box"
[ -n "$hidden" ] || fail "the prompt never went away"
LAST_SHOT=$shown
ask differs_only "$shown" "$hidden" "$prompt_box"
pass "the prompt blinks: $(basename "$shown") shows it, $(basename "$hidden") does not, nothing else differs"

film_shows start dropping dropping $pieces
pass "before the finished title, the title pieces dropped in one by one on black"
