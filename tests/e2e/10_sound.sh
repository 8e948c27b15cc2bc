#!/usr/bin/env bash
# Sound: with ALSA writing to a WAV file, start-up finds sound, the title song is heard in the
# capture and the game plays on into a race that adds its own sounds. With no device at all, the
# game prints "Error setting up Sound, so the game will be silent!" and still plays.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "10 sound"
begin_journey
need_tracks 1
SILENT_LINE="Error setting up Sound, so the game will be silent!"

# The menu (with the given values), START, and the race's countdown in the one-player view.
play_into_race() {
  local name=$1
  shift
  reach_menu "$@"
  start_race
  wait_for_countdown 15 "$name-race" 0,0,640,478 60
}

capture=$WORK/capture.wav
alsa_capture_device "$capture"
start_game
# Past the title first: left idle there for 20 seconds it would hand over to a demonstration.
reach_menu
grep -q "$SILENT_LINE" "$WORK/game.out" && fail "start-up found no sound with the capture device"
[ -s "$capture" ] || fail "nothing was captured while the title played"
title_bytes=$(pic wav_sound "$capture") || fail "the title song is not in the capture: $title_bytes"
pass "start-up found sound; the title song is in the capture ($title_bytes bytes)"
# Music off (MUSIC TO PLAY at OFF, then button 1 stops the song): the capture falls silent, so
# that what the race then adds is its own.
menu_select 7
menu_set 7 OFF OFF 1 2 3 4 5 6
hold_key f
# What the mixer made before the song stopped still reaches the capture, later the busier the
# machine: a second of silence must follow, within 20 seconds.
silenced=0
for _ in $(seq 1 20); do
  quiet_from=$(pic wav_sound "$capture") || fail "the capture stopped: $quiet_from"
  sleep 1
  race_from=$(pic wav_silent "$capture" "$quiet_from") && { silenced=1; break; }
done
[ "$silenced" = 1 ] || fail "the music did not stop: $race_from"
pass "MUSIC TO PLAY OFF and button 1 silenced the music"
start_race
wait_for_countdown 15 sound-race 0,0,640,478 60
sleep 2
race_sound=$(pic wav_sound "$capture" "$race_from") || fail "the race made no sound: $race_sound"
pass "the game played on into a race, whose countdown and engine are in the capture"
end_game

# No device: ALSA's default names a card that is not there.
printf 'pcm.!default { type hw card 31 }\n' >"$HOME/.asoundrc"
start_game
# The menu shows the sound volume as OFF while there is no sound.
play_into_race silent 1=OFF
grep -q "^$SILENT_LINE\$" "$WORK/game.out" || fail "no line \"$SILENT_LINE\" on standard output"
pass "with no sound device start-up printed \"$SILENT_LINE\""
pass "and the game still plays: the menu, with the sound volume OFF, and a race"
