#!/usr/bin/env bash
# A minute of fuzzing track files and the race each one makes, a short while of the online
# handshake, and half a minute of demo files and the race each one plays, under AddressSanitizer
# and UndefinedBehaviorSanitizer; any finding fails. The fuzz build and its corpus live in the
# build folder, in a folder of their own: the build's fuzz/ folder is where this build keeps its
# own files for the fuzz sources, and a second configure there would add its tests to this build's
# list. The list of tests must be the same after the fuzz run as before it, or the next run would
# differ.
set -u
build=$(cd "$1" && pwd) || exit 1
source=$2
test_list() { (cd "$build" && ctest -N | grep -E '^ *Test +#') }
before=$(test_list)
[ -n "$before" ] || { echo "FAIL: ctest lists no tests in $build"; exit 1; }
GRIDRUSH_GAME_DIR=$build/game GRIDRUSH_FUZZ_DIR=$build/fuzz-build "$source/fuzz/run" 60 track
status=$?
# And a short while of the handshake a hostile game could make.
GRIDRUSH_GAME_DIR=$build/game GRIDRUSH_FUZZ_DIR=$build/fuzz-build "$source/fuzz/run" 15 handshake || status=1
GRIDRUSH_GAME_DIR=$build/game GRIDRUSH_FUZZ_DIR=$build/fuzz-build "$source/fuzz/run" 30 demo || status=1
after=$(test_list)
if [ "$before" != "$after" ]; then
  echo "FAIL: the fuzz run changed this build's list of tests:"
  diff <(echo "$before") <(echo "$after") | head -n 20
  exit 1
fi
exit $status
