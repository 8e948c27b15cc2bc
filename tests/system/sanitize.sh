#!/usr/bin/env bash
# The unit tests, the simulator on every track and a soak of 500 races, built with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, on this build's datafiles and tracks. The sanitised
# build runs no scripted tests of its own, so this one never starts itself again.
set -u
build=$(cd "$1" && pwd) || exit 1
source=$2
GRIDRUSH_ASAN_DIR=$build/asan exec "$source/scripts/sanitize.sh" "$build/game"
