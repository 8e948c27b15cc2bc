#!/usr/bin/env bash
# A minute of fuzzing track files and the race each one makes, under AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding fails. The fuzz build and its corpus live in the build folder.
set -u
build=$(cd "$1" && pwd) || exit 1
source=$2
GRIDRUSH_GAME_DIR=$build/game GRIDRUSH_FUZZ_DIR=$build/fuzz exec "$source/fuzz/run" 60 track
