# What every end-to-end journey shares: a private X server, a private copy of the game folder and
# HOME, the game started and ended by its pid, numbered screenshots under <build>/e2e/<journey>/,
# questions about them (picture.py), and failures that name the journey and the screenshot.
# Source it as: . "$(dirname "$0")/journey.sh" BUILD_DIR SOURCE_DIR "journey name"

E2E_BUILD=$(cd "$1" && pwd)
E2E_SOURCE=$(cd "$2" && pwd)
JOURNEY=$3
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$E2E_DIR/../lib/xsession.sh"

GAME_SOURCE=$E2E_BUILD/game
REFERENCE_TOOL=$E2E_BUILD/tests/e2e/e2e_reference
CLOSE_TOOL=$E2E_BUILD/tests/e2e/e2e_close_window
SHOTS=$E2E_BUILD/e2e/${JOURNEY// /_}
WORK=$(mktemp -d)
GAME=$WORK/game
export HOME=$WORK/home
export E2E_PALETTE=$WORK/palette.txt
GAME_PID=""
FILM_PID=""
SHOT_NUMBER=0
LAST_SHOT=""

# Palette indices the screens draw with.
BRIGHT=255  # highlighted menu row, values, help line, race texts, title prompt
DIM=15      # the other menu rows; the countdown and the split-screen divider

# ---- set-up and clean-up ------------------------------------------------------------------

end_game() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  GAME_PID=""
  local box
  box=$(xmessage_on_display) && kill "$box" 2>/dev/null
  return 0
}

finish_journey() {
  [ -n "$FILM_PID" ] && kill "$FILM_PID" 2>/dev/null
  end_game
  stop_xvfb
  rm -rf "$WORK"
}

fail() {
  echo "FAIL journey '$JOURNEY': $*"
  [ -n "$LAST_SHOT" ] && echo "  the screenshot that shows it: $LAST_SHOT"
  if [ -s "$WORK/game.out" ]; then
    echo "  the game printed:"
    sed 's/^/    /' "$WORK/game.out"
  fi
  exit 1
}

pass() {
  echo "ok $JOURNEY: $*"
}

# The ALSA configuration of the private HOME: sound goes nowhere unless a journey says otherwise.
alsa_null_device() {
  printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
}

# The ALSA configuration of the private HOME: sound is written to the WAV file $1. The file device
# takes any format and writes a header that calls every format signed, while Allegro plays
# unsigned 16-bit: the plug converts to the signed format named here.
alsa_capture_device() {
  cat >"$HOME/.asoundrc" <<ALSA
pcm.!default {
  type plug
  slave { pcm "capture" format S16_LE }
}
pcm.capture {
  type file
  slave.pcm "null"
  file "$1"
  format "wav"
}
ALSA
}

# A game folder of links to the built files and a copy of the game, which a journey may damage
# without touching the build.
link_game_folder() {
  rm -rf "$GAME"
  mkdir -p "$GAME"
  local f
  for f in "$GAME_SOURCE"/*; do ln -s "$f" "$GAME/"; done
  # The game reads the files of the folder it is in, and a link is in the build's folder.
  rm "$GAME/gridrush" && cp "$GAME_SOURCE/gridrush" "$GAME/"
}

prepare_game_folder() {
  mkdir -p "$HOME" "$SHOTS"
  rm -f "$SHOTS"/*.png
  link_game_folder
  alsa_null_device
}

check_built() {
  local f
  for f in "$GAME_SOURCE/gridrush" "$GAME_SOURCE/race.dat" "$GAME_SOURCE/track.dat" \
    "$GAME_SOURCE/bigpics.dat" "$GAME_SOURCE/music.dat" "$REFERENCE_TOOL" "$CLOSE_TOOL"; do
    [ -e "$f" ] || fail "$f has not been built"
  done
  command -v python3 >/dev/null || fail "python3 is missing (scripts/deps.sh installs it)"
}

# need_tracks N...: the journey plays on these tracks.
need_tracks() {
  local n
  for n in "$@"; do
    [ -e "$GAME_SOURCE/track$n.map" ] || fail "$GAME_SOURCE/track$n.map has not been built"
  done
}

# begin_journey [WIDTHxHEIGHTxDEPTH]: the X server's screen is the game's own size unless given.
begin_journey() {
  trap finish_journey EXIT
  check_built
  prepare_game_folder
  (cd "$GAME" && "$REFERENCE_TOOL" palette >"$E2E_PALETTE") || fail "cannot read the game palette"
  start_xvfb "$@" || fail "cannot start Xvfb"
  trap finish_journey EXIT
}

# The game's own loop takes every cycle the machine leaves it. The journey's tools (key presses,
# screenshots and the X server that answers them) come first: on a loaded machine they still see
# a screen while it shows, the countdown's few seconds included. The game runs as it always does.
GAME_PRIORITY=(nice -n 10)

# Starts the game in its folder, with the given options; its standard output and errors go to
# $WORK/game.out.
start_game() {
  await_x_server || fail "the X server does not answer"
  (cd "$GAME" && exec "${GAME_PRIORITY[@]}" ./gridrush "$@" >"$WORK/game.out" 2>&1) &
  GAME_PID=$!
}

# start_program FOLDER PROGRAM [ARGS...]: starts another copy of the game (an installed or
# unpacked one) from FOLDER, as start_game does.
start_program() {
  local dir=$1
  shift
  await_x_server || fail "the X server does not answer"
  (cd "$dir" && exec "${GAME_PRIORITY[@]}" "$@" >"$WORK/game.out" 2>&1) &
  GAME_PID=$!
}

# Every file an installation holds, relative to its prefix, one a line.
expected_install_list() {
  local f
  echo games/gridrush
  echo games/gridrush-edit
  for f in race.dat track.dat bigpics.dat music.dat patches.dat; do
    echo "share/games/gridrush/$f"
  done
  for f in "$GAME_SOURCE"/track*.map; do
    echo "share/games/gridrush/${f##*/}"
  done
  echo share/applications/gridrush.desktop
  echo share/applications/gridrush-edit.desktop
  echo share/metainfo/gridrush.metainfo.xml
  echo share/man/man6/gridrush.6.gz
  echo share/man/man6/gridrush-edit.6.gz
  echo share/doc/gridrush/copyright
  echo share/doc/gridrush/changelog.gz
  for f in 16 32 48 64 128 256; do
    echo "share/icons/hicolor/${f}x$f/apps/gridrush.png"
  done
}

# check_desktop_files PREFIX: the desktop entries, the AppStream metadata and the manual pages of the
# game and its track editor under PREFIX pass their validators, and every icon is a PNG of its
# folder's size.
check_desktop_files() {
  local p=$1 out size program
  for program in gridrush gridrush-edit; do
    out=$(desktop-file-validate "$p/share/applications/$program.desktop" 2>&1) && [ -z "$out" ] ||
      fail "desktop-file-validate $program.desktop: $out"
    grep -qx 'Categories=Game;ArcadeGame;' "$p/share/applications/$program.desktop" ||
      fail "the desktop entry $program.desktop is not in the categories Game;ArcadeGame;"
    grep -q "^Exec=$program\b" "$p/share/applications/$program.desktop" ||
      fail "the desktop entry $program.desktop does not start $program"
    zcat "$p/share/man/man6/$program.6.gz" >"$WORK/$program.6"
    out=$(groff -ww -z -t -man "$WORK/$program.6" 2>&1) && [ -z "$out" ] || fail "groff -ww $program.6: $out"
    out=$(MANWIDTH=80 man --warnings -l "$p/share/man/man6/$program.6.gz" 2>&1 >/dev/null) && [ -z "$out" ] ||
      fail "man -l $program.6: $out"
  done
  out=$(appstreamcli validate --no-net "$p/share/metainfo/gridrush.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
  for size in 16 32 48 64 128 256; do
    out=$(identify -format '%m %wx%h %[channels]' "$p/share/icons/hicolor/${size}x$size/apps/gridrush.png" 2>&1)
    case $out in
      "PNG ${size}x$size srgba"*) ;;
      *) fail "the ${size}x$size icon is: $out" ;;
    esac
  done
  pass "desktop entries, metadata and manual pages of the game and the editor are valid; the icons are PNG of their sizes"
}

# The id of the window named $1 on the private X server: the library's window, which gets the
# close request (in full-screen mode the picture is in a second window without a name).
window_named() {
  xdotool search --limit 1 --name "^$1\$" 2>/dev/null | head -n 1
}

# close_window: presses the close button of the game's window (as a window manager passes it on).
close_window() {
  local id
  id=$(window_named Gridrush)
  [ -n "$id" ] || fail "no window of the game to close"
  "$CLOSE_TOOL" "$id" || fail "the close request could not be sent to window $id"
}

# expect_clean_end HOW [SECONDS]: the game ends within SECONDS (default 20) with status 0 and
# leaves no process behind.
expect_clean_end() {
  local how=$1 left
  await_exit "$GAME_PID" "${2:-20}"
  [ "$EXIT_STATUS" = running ] && { snap still-running; fail "the game still runs after $how"; }
  GAME_PID=""
  [ "$EXIT_STATUS" = 0 ] || fail "$how ended the game with status $EXIT_STATUS, expected 0"
  left=$(game_processes_on_display)
  [ -z "$left" ] || fail "$how left processes running: $left"
}

# Prints "pid command" of every game or message box this journey started that still runs on its X
# server. The journey's private HOME tells its processes apart: a game another suite left behind
# may hold the same display number, taken again after that suite's server went.
game_processes_on_display() {
  local pid
  for pid in $(pgrep -x gridrush) $(pgrep -x xmessage); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=$DISPLAY" &&
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "HOME=$HOME"; then
      echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    fi
  done
}

# expect_window_title TITLE: the game's window carries TITLE.
expect_window_title() {
  local id
  id=$(window_named "$1")
  [ -n "$id" ] || fail "no window is titled \"$1\": $(xwininfo -root -children | grep -E '^ +0x')"
  pass "the game's window is titled \"$(xdotool getwindowname "$id")\""
}

game_running() {
  kill -0 "$GAME_PID" 2>/dev/null
}

# ---- pictures -----------------------------------------------------------------------------

pic() {
  python3 "$E2E_DIR/picture.py" "$@"
}

# Saves the screen as <shots>/NN-STEP.png and makes it LAST_SHOT.
snap() {
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
  LAST_SHOT=$(printf '%s/%02d-%s.png' "$SHOTS" "$SHOT_NUMBER" "$1")
  import -window root -depth 8 ppm:- 2>/dev/null | pic save "$LAST_SHOT" >/dev/null || fail "cannot take a screenshot ($1)"
}

# Re-takes the screenshot of the last step under the same name (for polling).
resnap() {
  import -window root -depth 8 ppm:- 2>/dev/null | pic save "$LAST_SHOT" >/dev/null || fail "cannot take a screenshot"
}

# film NAME SECONDS: records the screen as fast as it can be read, in the background, for a
# stretch too short to be sure of catching by polling (a picture dropping in).
film() {
  local dir=$WORK/film-$1 limit=$2
  mkdir -p "$dir"
  (
    local n=0 end=$((SECONDS + limit))
    while [ "$SECONDS" -lt "$end" ]; do
      n=$((n + 1))
      import -window root -depth 8 "ppm:$dir/$(printf '%04d' "$n").ppm" 2>/dev/null
      # Five frames a second see every piece; more would only slow the game down.
      sleep 0.1
    done
  ) &
  FILM_PID=$!
}

# film_shows NAME STEP QUESTION ARGS...: after the film has ended, one of its frames must answer
# the question with yes; that frame is kept as the screenshot of STEP.
film_shows() {
  local name=$1 step=$2 answer
  shift 2
  wait "$FILM_PID"
  SHOT_NUMBER=$((SHOT_NUMBER + 1))
  LAST_SHOT=$(printf '%s/%02d-%s.png' "$SHOTS" "$SHOT_NUMBER" "$step")
  answer=$(pic first "$WORK/film-$name" "$LAST_SHOT" "$@") || { LAST_SHOT=""; fail "$step: $answer"; }
  rm -rf "$WORK/film-$name"
}

# wait_for SECONDS STEP QUESTION ARGS...: screenshots until the question about the screen (the
# screenshot is its first argument) is answered yes; fails with its last answer after SECONDS.
wait_for() {
  local limit=$1 step=$2 question=$3
  shift 3
  local deadline=$((SECONDS + limit)) answer
  snap "$step"
  while :; do
    if answer=$(pic "$question" "$LAST_SHOT" "$@"); then
      return 0
    fi
    [ "$SECONDS" -ge "$deadline" ] && fail "$step: no screen within ${limit} s for which $question holds: $answer"
    if ! game_running; then
      await_exit "$GAME_PID" 1
      fail "$step: the game ended (status $EXIT_STATUS) while waiting: $answer"
    fi
    sleep 0.2
    resnap
  done
}

# expect STEP QUESTION ARGS...: one screenshot, and the question must be answered yes.
expect() {
  local step=$1 question=$2 answer
  shift 2
  snap "$step"
  answer=$(pic "$question" "$LAST_SHOT" "$@") || fail "$step: $answer"
}

# ask QUESTION ARGS...: the question about screenshots already taken must be answered yes.
ask() {
  local answer
  answer=$(pic "$@") || fail "$answer"
}

# ---- reference scenes ---------------------------------------------------------------------

# Draws the scene on standard input (see e2e_reference) into $WORK/NAME.pgm.
reference() {
  (cd "$GAME" && "$REFERENCE_TOOL" scene "$WORK/$1.pgm") || fail "cannot draw the reference scene $1"
  echo "$WORK/$1.pgm"
}

# "width height" of a text in a game font (menu, big or builtin).
text_size() {
  (cd "$GAME" && "$REFERENCE_TOOL" text "$1" "$2") || fail "cannot measure '$2'"
}

# The box "x,y,w,h" that a text in a game font covers when written at (x, y).
text_box() {
  local size
  size=$(text_size "$1" "$4")
  echo "$2,$3,${size% *},${size#* }"
}

# ---- the title ----------------------------------------------------------------------------

TITLE_PROMPT="Press Enter or Button 1"

# The finished title without its prompt, and with it (the prompt is drawn under the picture).
title_reference() {
  printf 'blit title_background 0 0\nsprite title_drop_picture 106 82\n' | reference title
}

title_prompt_reference() {
  printf 'blit title_background 0 0\ntext big 128 400 %s %s\nsprite title_drop_picture 106 82\n' \
    "$BRIGHT" "$TITLE_PROMPT" | reference title-prompt
}

title_prompt_box() {
  text_box big 128 400 "$TITLE_PROMPT"
}

# The five title pieces, each drawn at its x and y 0, for picture.py dropping.
title_piece_references() {
  local k x=(0 10 85 185 330 455)
  for k in 1 2 3 4 5; do
    echo "sprite title_piece_$k ${x[$k]} 0" | reference "title-piece-$k"
  done
}

# Waits for the finished title screen (the prompt may be shown or not).
reach_title() {
  wait_for "${1:-20}" title matches "$(title_reference)" "$(title_prompt_box)"
}

# From a fresh start: the title, then Enter, then the options menu as it first opens, with the
# default values but the ones given as ROW=VALUE.
reach_menu() {
  reach_title
  hold_key Return
  wait_for 15 menu matches "$(menu_reference menu 1 "$@")" "$MINIMAP_BOX"
}

# ---- the options menu ---------------------------------------------------------------------

MENU_LABELS=("START" "SOUND VOLUME" "MUSIC VOLUME" "NUMBER OF PLAYERS" "PLAYER 1 CONTROLS"
  "PLAYER 2 CONTROLS" "TRACK TO LOAD" "MUSIC TO PLAY" "AMOUNT OF LAPS" "DIFFICULTY"
  "NUMBER OF RACERS" "EXIT")
MENU_HELP=("Start the game" "Adjust the volume of the sound fx, button 1 turns off"
  "Adjust the volume of the music" "One or a Two player game" "Which control type will player 1 use"
  "Which control type will player 2 use" "Pick the map you want to play on"
  "Pick the music you want, button 1 starts it" "Pick the amount of laps" "How smart is the computer"
  "How many people to race with (duh)" "quit the program")
# The values a fresh run shows, rows 0 to 11 (START and EXIT have none).
MENU_DEFAULTS=("" "230" "255" "1 PLAYER" "Joystick1" "Joystick1" "1" "1" "3" "EASY" "2" "")
WASD_HINT="Use W,A,S,D and F To navigate thru the menu"
# The hint the menu shows for player 1's device: W, A, S, D unless a journey attaches a joystick.
MENU_HINT=$WASD_HINT
MINIMAP_BOX=490,325,150,150
MENU_ROW_HEIGHT=23

# menu_reference NAME SELECTED [ROW=VALUE ...]: the menu with row SELECTED highlighted and the
# default values but the ones given, for player 1 on W,A,S,D; prints the reference file.
menu_reference() {
  local name=$1 selected=$2 row
  shift 2
  local values=("${MENU_DEFAULTS[@]}") change
  for change in "$@"; do values[${change%%=*}]=${change#*=}; done
  {
    echo "blit menu_background 0 0"
    for row in $(seq 0 11); do
      local colour=$DIM
      [ "$row" -eq "$selected" ] && colour=$BRIGHT
      echo "text menu 160 $((100 + 25 * row)) $colour ${MENU_LABELS[$row]}"
      [ -n "${values[$row]}" ] && echo "text menu 410 $((100 + 25 * row)) $BRIGHT ${values[$row]}"
    done
    echo "text menu 160 40 $BRIGHT ${MENU_HELP[$selected]}"
    echo "text builtin 160 65 $BRIGHT $MENU_HINT"
  } | reference "$name"
}

# One step in the menu (up, down, left or right) with player 1's device: W, A, S, D unless a
# journey that gives player 1 a joystick says otherwise.
menu_press() {
  case $1 in
    up) tap w ;;
    down) tap s ;;
    left) tap a ;;
    right) tap d ;;
  esac
}

# The row highlighted on the last screenshot.
highlighted_row() {
  pic menu_row "$LAST_SHOT" "$BRIGHT" "$DIM"
}

# await_menu_change BEFORE QUESTION: after a press, looks at new screenshots (for up to two
# seconds) until the function QUESTION, which reads $LAST_SHOT, answers other than BEFORE: a loaded
# game may show a press late, and a press chosen from a screen that does not show the last one yet
# overshoots.
await_menu_change() {
  local before=$1 question=$2 answer j
  for j in $(seq 1 20); do
    sleep 0.1
    snap "menu-change"
    answer=$("$question") || continue
    [ "$answer" != "$before" ] && return 0
  done
  return 0
}

# menu_select ROW: moves the highlight with W and S, looking after every press, until ROW is lit.
menu_select() {
  local target=$1 row i unreadable=0
  for i in $(seq 1 30); do
    snap "select-row-$target"
    if ! row=$(highlighted_row); then
      # A screenshot of a loaded machine can catch the menu being drawn: five in a row are a fault.
      unreadable=$((unreadable + 1))
      [ "$unreadable" -lt 5 ] || fail "no highlighted row while moving to row $target: $row"
      sleep 0.1
      continue
    fi
    unreadable=0
    [ "$row" -eq "$target" ] && return 0
    if [ "$row" -lt "$target" ]; then menu_press down; else menu_press up; fi
    await_menu_change "$row" highlighted_row
  done
  fail "row $target could not be reached (row $row stays highlighted)"
}

# menu_set ROW VALUE CHOICE...: with ROW highlighted, presses D (or A) until ROW shows VALUE; the
# choices are the values the row can show, in the order D steps through them.
# The value the row of menu_set shows, by its number among the choices (menu_set's own area and
# refs, seen from inside it).
menu_set_shown() { pic which_text "$LAST_SHOT" "$BRIGHT" "$area" "${refs[@]}"; }

menu_set() {
  local row=$1 target=$2 i n shown wanted=0
  shift 2
  local refs=() choice
  n=0
  for choice in "$@"; do
    n=$((n + 1))
    refs+=("$(text_reference "value-$row-$n" menu 410 $((100 + 25 * row)) "$choice")")
    [ "$choice" = "$target" ] && wanted=$n
  done
  [ "$wanted" -gt 0 ] || fail "menu_set: $target is not among the choices of row $row"
  local area="410,$((100 + 25 * row)),230,$((MENU_ROW_HEIGHT))"
  for i in $(seq 1 30); do
    snap "set-row-$row"
    shown=$(pic which_text "$LAST_SHOT" "$BRIGHT" "$area" "${refs[@]}") ||
      fail "row $row shows none of its values: $shown"
    [ "$shown" -eq "$wanted" ] && return 0
    if [ "$shown" -lt "$wanted" ]; then menu_press right; else menu_press left; fi
    await_menu_change "$shown" menu_set_shown
  done
  fail "row $row could not be set to $target"
}

# press_down_once [ROW=VALUE ...]: one tap of S moves the highlight down (by one row, or more
# when a slow machine runs several logic steps while the key is down), and the menu then shows
# that row highlighted with its help line, values as given.
press_down_once() {
  local before row i
  snap before-down
  before=$(highlighted_row) || fail "no highlighted row before pressing S: $before"
  tap s
  for i in $(seq 1 25); do
    snap down
    row=$(highlighted_row) || fail "no highlighted row after pressing S: $row"
    [ "$row" -gt "$before" ] && break
    sleep 0.2
  done
  [ "$row" -gt "$before" ] || fail "S did not move the highlight down from row $before"
  expect down matches "$(menu_reference "down-to-$row" "$row" "$@")" "$MINIMAP_BOX"
}

# ---- the race -----------------------------------------------------------------------------

# Reference scene of one text line on black: text_reference NAME FONT X Y TEXT.
text_reference() {
  echo "text $2 $3 $4 $BRIGHT $5" | reference "$1"
}

# The strip of a heads-up text line at y: from the left edge, half the screen wide, one line high.
hud_box() {
  local size
  size=$(text_size big "Lap")
  echo "0,$1,320,${size#* }"
}

# wait_for_countdown LIMIT STEP VIEW TIME_Y: waits for a screen of the race's countdown: its digit
# in VIEW (a whole view, the divider left out), or the lap time written at row TIME_Y of it still
# at zero, which it is until racing starts.
wait_for_countdown() {
  local zero
  zero=$(text_reference "$2-zero-time" big 5 "$4" "0'0'0''")
  wait_for "$1" "$2" countdown "$zero" "$BRIGHT" "$(hud_box "$4")" "$DIM" "$3" 20
}

# wait_for_racing LIMIT STEP VIEW TIME_Y: waits for a screen on which the countdown is over: no
# countdown colour anywhere in VIEW (a whole view, the divider left out), and the lap time written
# at row TIME_Y of it no longer at zero. Nobody can drive before then.
wait_for_racing() {
  local zero
  zero=$(text_reference "$2-zero-time" big 5 "$4" "0'0'0''")
  wait_for "$1" "$2" racing "$zero" "$BRIGHT" "$(hud_box "$4")" "$DIM" "$3"
}

# START from the menu: the race begins.
start_race() {
  menu_select 0
  tap f
}

# Once racing, player 1 holds F (W, A, S, D) and taps D: two screenshots 1.5 s apart while
# driving, DRIVE_FIRST and DRIVE_SECOND, must show the track moved under the car.
drive_player_1() {
  keys_down f
  sleep 0.5
  tap d
  sleep 1
  snap driving
  DRIVE_FIRST=$LAST_SHOT
  sleep 1.5
  # A view that stood still would change only where cars moved: at most five cars, each at two
  # places, 10,240 pixels. The asphalt repeats every cell, so a scroll down a wide road shows less
  # change than its size suggests: twice the cars' share is the bar. A view that has moved by a
  # whole number of cells, or within a pixel or two of one, can look just as it did; the car goes
  # on driving, and a later screenshot finds the view at another offset.
  wait_for 3 driving-on changed "$DRIVE_FIRST" 0,100,640,370 20480
  keys_up f
  DRIVE_SECOND=$LAST_SHOT
}

# ---- the records screen -------------------------------------------------------------------

# records_reference NAME CARS [WINNER]: the records screen after a first race of CARS cars that
# nobody finished (no wins, every car unplaced with the untouched best lap 9'59''99), or that only
# car WINNER (from 1) finished: one win and ranking 1 for it, its best lap left out, since the
# clock that times it runs on its own (records_best_lap_box is where it stands).
records_reference() {
  local i x=(10 210 410 10 210 410) heading_y=(100 100 100 210 210 210) wins_y=(120 120 120 240 240 240)
  local winner=${3:-0} wins ranking
  {
    echo "blit records_background 0 0"
    for i in 0 1 2 3 4 5; do
      wins=0
      [ $((i + 1)) -eq "$winner" ] && wins=1
      echo "text big ${x[$i]} ${heading_y[$i]} 6 P$((i + 1)) RECORD"
      echo "text big ${x[$i]} ${wins_y[$i]} 25  $wins"
    done
    for i in $(seq 0 $(($2 - 1))); do
      ranking=0
      [ $((i + 1)) -eq "$winner" ] && ranking=1
      echo "text big 5 $((290 + 32 * i)) 3 Car$((i + 1)) Ranking $ranking"
      [ $((i + 1)) -eq "$winner" ] || echo "text big 280 $((290 + 32 * i)) 3 Best Lap 9'59''99''"
    done
  } | reference "$1"
}

# records_best_lap_box CAR: where the records screen writes the best lap of car CAR (from 1).
records_best_lap_box() {
  echo "280,$((290 + 32 * ($1 - 1))),360,32"
}

# ---- keys ---------------------------------------------------------------------------------

# A short press: long enough for a 30 Hz logic step to see it, shorter than the menu's repeat.
tap() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

keys_down() {
  local k
  for k in "$@"; do xdotool keydown "$k"; done
}

keys_up() {
  local k
  for k in "$@"; do xdotool keyup "$k"; done
}
