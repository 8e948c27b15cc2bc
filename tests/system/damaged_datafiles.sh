#!/usr/bin/env bash
# The real executable meets its four datafiles damaged in every way a file can be, and with entries
# that load but that the game could not use: each time start-up ends with the data-file message and
# exit status -1 (255), never with a crash or a freeze, and with --verbose standard error names the
# file and what is wrong. Entries the library reads in its older or rarer layouts serve, and the game runs.
set -u
build=$1
source_dir=$2
. "$(dirname "$0")/../lib/xsession.sh"
game=$(cd "$build/game" && pwd) || exit 1
replace_entry="python3 $source_dir/tests/lib/replace_entry.py"
DATAFILES="race.dat track.dat bigpics.dat music.dat"
for f in gridrush $DATAFILES track1.map; do
  [ -e "$game/$f" ] || { echo "FAIL: $game/$f has not been built"; exit 1; }
done
command -v dat >/dev/null || { echo "FAIL: Allegro's dat utility is missing"; exit 1; }
start_xvfb || exit 1
work=$(mktemp -d)
# A crash keeps its core dump and program here, after the work folder has gone.
export CRASH_DIR=$build/crashes
trap 'stop_xvfb; rm -rf "$work"' EXIT
failures=0

# bytes HEX...: writes the bytes given in hexadecimal, spaces ignored.
bytes() { printf "$(echo "$*" | tr -d ' ' | sed 's/\(..\)/\\x\1/g')"; }
# song TRACK [DIVISIONS]: a song object whose first track holds TRACK, the other 31 empty.
song() {
  local track divisions=${2:-0060}
  track=$(echo "$1" | tr -d ' ')
  bytes "$divisions"
  bytes "$(printf '%08x' $((${#track} / 2)))" "$track"
  local t
  for t in $(seq 2 32); do bytes 00000000; done
}
payload() {
  case $1 in
    no-ranges) bytes 0000 0000 ;;
    letters-only) python3 "$source_dir/tests/lib/mono_font.py" 65 90 /dev/stdout ;;
    divisions-0) song "00 903C40 60 803C00 00 FF2F00" 0000 ;;
    only-empty-tracks) bytes 0060; for t in $(seq 1 32); do bytes 00000000; done ;;
    only-end-of-track) song "00 FF2F00" ;;
    all-at-delta-0) song "00 903C40 00 803C00 00 FF2F00" ;;
    # Tune request, clock, start, song position, song select and a time code among the notes.
    system-messages) song "00 F6 00 F8 00 FA 00 F21020 00 F301 00 F1 05 903C40 60 803C00 00 FF2F00" ;;
    # The oldest font layout: height 8, then 224 glyphs of one byte a row.
    fixed-font) bytes 0008; head -c $((224 * 8)) /dev/zero | tr '\0' '\074' ;;
    # The older proportional layout: -1, then 95 pictures of 6 x 9.
    proportional-font) bytes FFFF; for c in $(seq 1 95); do bytes 0006 0009; head -c 54 /dev/zero | tr '\0' '\007'; done ;;
    # A nested datafile of one 2 x 2 picture.
    nested-file) bytes 00000001 "$(printf '%s' 42 4D 50 20)" 0000000a 0000000a 0008 0002 0002 01020304 ;;
    # An 8-bit packed sprite of 2 x 1.
    rle-sprite) bytes 0008 0002 0001 00000004 02050600 ;;
  esac
}

# damage FILE HOW: replaces FILE in the case's game folder by a damaged copy of the real one.
damage() {
  local real=$game/$1 out=$work/game/$1
  # The file as it stands: the real one, or the real one with an earlier damage.
  cp -L "$out" "$work/source"
  rm -f "$out"
  case $2 in
    empty) : >"$out" ;;
    # The magic and the object count, and nothing of the first object: the library's own
    # loader calls through an empty slot of its type table here.
    cut-header) head -c 12 "$real" >"$out" ;;
    cut-half) head -c $(($(stat -c %s "$real") / 2)) "$real" >"$out" ;;
    cut-last-byte) head -c $(($(stat -c %s "$real") - 1)) "$real" >"$out" ;;
    not-a-datafile) cp "$game/track1.map" "$out" ;;
    # The whole file less its last entry, order kept.
    too-few-entries)
      cp "$real" "$out"
      local last
      last=$(dat -l "$out" | awk '$1 == "-" { name = $4 } END { print name }')
      dat -n0 "$out" -d "$last" >/dev/null
      ;;
    # Opening a FIFO for reading waits for a writer: start-up must not.
    fifo) mkfifo "$out" ;;
    folder) mkdir "$out" ;;
    # entry-INDEX-KIND-PAYLOAD: one entry replaced by the payload.
    entry-*)
      local what=${2#entry-} index kind name
      index=${what%%-*} what=${what#*-}
      kind=${what%%-*} name=${what#*-}
      payload "$name" >"$work/payload"
      $replace_entry "$work/source" "$out" "$index" "$kind" "$work/payload"
      ;;
  esac
}

# prepare FILE HOW...: a game folder with the real files, then the damages, one on top of another.
prepare() {
  rm -rf "$work/game" && mkdir "$work/game"
  # The game reads the files of its own folder: a copy of it, among links to the real files.
  for f in "$game"/*; do ln -s "$f" "$work/game/"; done
  rm "$work/game/gridrush" && cp "$game/gridrush" "$work/game/"
  local file=$1 how
  shift
  for how in "$@"; do damage "$file" "$how"; done
}

# refused FILE HOW SAYS: the game refuses the folder with that damage, and with --verbose its
# standard error has a line that names FILE and says SAYS.
refused() {
  local file=$1 how=$2 says=$3
  prepare "$file" "$how"
  if ! expect_data_file_refusal "$file $how" "$work/game" --verbose; then
    failures=$((failures + 1))
  elif ! grep -F -- "$file: " "$work/game.out" | grep -qF -- "$says"; then
    echo "FAIL $file $how: standard error does not say of $file '$says':"
    sed 's/^/  /' "$work/game.out"
    failures=$((failures + 1))
  fi
}

# runs FILE HOW...: the game starts with the folder so changed, shows the title with its music and
# opens the menu on Enter, with no message box; then it is stopped.
runs() {
  local file=$1 name="$1 ${*:2}" pid alive=1
  prepare "$@"
  await_x_server || { failures=$((failures + 1)); return; }
  (cd "$work/game" && exec ./gridrush >"$work/game.out" 2>&1) &
  pid=$!
  # Long enough for the title to finish and write its prompt with the big font.
  sleep 6
  kill -0 "$pid" 2>/dev/null || alive=0
  [ "$alive" = 1 ] && hold_key Return && sleep 2 && { kill -0 "$pid" 2>/dev/null || alive=0; }
  if xmessage_on_display >/dev/null; then
    echo "FAIL $name: a message box: $(wait_for_xmessage 1)"
    kill "$(xmessage_on_display)" 2>/dev/null
    failures=$((failures + 1))
  elif [ "$alive" = 0 ]; then
    wait "$pid"
    local status=$?
    echo "FAIL $name: the game ended with status $status before the menu"
    sed 's/^/  /' "$work/game.out"
    [ "$status" -gt 128 ] && keep_crash "$name" "$work/game" "$work/game/gridrush"
    failures=$((failures + 1))
  else
    echo "ok $name: the title and the menu ran"
  fi
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

for file in $DATAFILES; do
  refused "$file" empty "damaged: not a datafile"
  refused "$file" cut-header "damaged: entry 0: the file ends before this entry"
  refused "$file" cut-half "damaged: entry "
  refused "$file" cut-last-byte "damaged: entry "
  refused "$file" not-a-datafile "damaged: not a datafile"
  refused "$file" too-few-entries "where the game needs"
done
refused race.dat fifo "cannot open: not a regular file"
refused music.dat folder "cannot open: not a regular file"
# Fonts the library cannot draw with: SIGSEGV on the title (big font) or in the menu (menu font).
refused bigpics.dat entry-2-FONT-no-ranges "damaged: entry 2: a font with no character ranges"
refused bigpics.dat entry-0-FONT-no-ranges "damaged: entry 0: a font with no character ranges"
# Songs the player cannot play: SIGFPE as the song starts, or a player that spins for ever.
refused music.dat entry-0-MIDI-divisions-0 "damaged: entry 0: a song with MIDI divisions 0"
refused music.dat entry-3-MIDI-only-empty-tracks "damaged: entry 3: a song of zero length"
refused music.dat entry-1-MIDI-only-end-of-track "damaged: entry 1: a song of zero length"
refused music.dat entry-5-MIDI-all-at-delta-0 "damaged: entry 5: a song of zero length"

runs music.dat entry-0-MIDI-system-messages
runs bigpics.dat entry-0-FONT-fixed-font
runs bigpics.dat entry-2-FONT-proportional-font
# Fonts that lack most of what the game writes: the library draws what they hold.
runs bigpics.dat entry-0-FONT-letters-only entry-2-FONT-letters-only
runs race.dat entry-18-FILE-nested-file entry-19-RLE-rle-sprite
[ "$failures" -eq 0 ]
