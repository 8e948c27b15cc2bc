#!/usr/bin/env bash
# The installed game: `cmake --install` into a fresh prefix puts the game, its files and its
# desktop integration in Debian's layout for games and nothing the build only needs; the desktop
# entry, the metadata and the manual page pass their validators; started from
# another folder, the installed game finds its files, shows the title in a window named
# "Gridrush", plays its music through the installed instrument patches, writes nothing into the
# player's home, and ends with status 0 on SIGTERM.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "12 installed"
begin_journey
prefix=$WORK/prefix
cmake --install "$E2E_BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install failed"; }

installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(expected_install_list | LC_ALL=C sort)
[ "$installed" = "$expected" ] ||
  fail "the installed files differ from the install list:$(echo; diff <(echo "$expected") <(echo "$installed"))"
pass "cmake --install put exactly the install list under the prefix"
check_desktop_files "$prefix"

# From a folder with nothing of the game in it, and a home to watch.
elsewhere=$WORK/elsewhere
mkdir -p "$elsewhere"
capture=$WORK/capture.wav
alsa_capture_device "$capture"
home_before=$(cd "$HOME" && find . | LC_ALL=C sort)
start_program "$elsewhere" "$prefix/games/gridrush"
reach_title
pass "the installed game started from another folder shows the title"
expect_window_title Gridrush
music=$(pic wav_sound "$capture") || fail "the title song is not in the capture: $music"
pass "the title song is heard: the synthesiser found the installed patches ($music bytes)"

kill -TERM "$GAME_PID"
await_exit "$GAME_PID" 20
[ "$EXIT_STATUS" = 0 ] || fail "SIGTERM ended the installed game with status $EXIT_STATUS, expected 0"
GAME_PID=""
pass "SIGTERM ended the installed game with status 0"
rm -f "$capture"
home_after=$(cd "$HOME" && find . | LC_ALL=C sort)
[ "$home_after" = "$home_before" ] ||
  fail "the game changed the home folder:$(echo; diff <(echo "$home_before") <(echo "$home_after"))"
pass "nothing was written into the home folder"
