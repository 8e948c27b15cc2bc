#!/usr/bin/env bash
# Where the game and the editor read their files: each from the working directory when it holds
# it, from the installation's data folder otherwise. Installed under a prefix named beyond ASCII
# (in a home named josé), both start from a folder with nothing of the game in it; a game with no
# data folder beside it runs on the files of the folder it is started from.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "17 file places"
begin_journey
prefix="$WORK/josé/préfix"
cmake --install "$E2E_BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install failed"; }
elsewhere=$WORK/elsewhere
mkdir -p "$elsewhere"

# The game shows its title: the datafiles came through. A missing one shows the data file message
# and ends the game. Once in a UTF-8 locale, once with none at all (as cron and services start
# programs), where the library took the path's bytes for 7-bit text.
for locale in C.UTF-8 none; do
  if [ "$locale" = none ]; then
    start_program "$elsewhere" env -i DISPLAY="$DISPLAY" HOME="$HOME" "$prefix/games/gridrush"
  else
    start_program "$elsewhere" env LANG=$locale LC_ALL=$locale "$prefix/games/gridrush"
  fi
  reach_title 30
  pass "the game installed under $prefix, started from another folder in locale $locale, shows the title"
  xmessage_on_display >/dev/null && fail "the game shows a message box in locale $locale"
  end_game
done

# A copy of the game alone in its folder, started from a folder that holds every file it reads.
mkdir -p "$WORK/alone"
cp "$GAME_SOURCE/gridrush" "$WORK/alone/"
start_program "$GAME" "$WORK/alone/gridrush"
reach_title 30
pass "a game with no files beside it runs on those of the working directory"
end_game

# The editor's window needs a larger screen.
stop_xvfb
start_xvfb 1024x768x24 || fail "cannot start Xvfb again"
# The editor: its window opens on a new track and stays; without its datafiles it would show the
# data file message and end.
# With no locale, as the game above.
(cd "$elsewhere" && exec env -i DISPLAY="$DISPLAY" HOME="$HOME" "$prefix/games/gridrush-edit" --size 800x600 >"$WORK/editor.out" 2>&1) &
editor=$!
window=""
for i in $(seq 1 200); do
  window=$(xdotool search --name '^gridrush-edit' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$editor" 2>/dev/null || { cat "$WORK/editor.out"; fail "the installed editor ended at start-up"; }
  sleep 0.05
done
[ -n "$window" ] || fail "the installed editor opened no window"
sleep 1
kill -0 "$editor" 2>/dev/null || { cat "$WORK/editor.out"; fail "the installed editor ended"; }
xmessage_on_display >/dev/null && fail "the installed editor shows a message box"
pass "the editor installed under $prefix opens its window: $(xdotool getwindowname "$window")"
kill "$editor"
wait "$editor" 2>/dev/null || true

