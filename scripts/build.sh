#!/usr/bin/env bash
# Configures and builds everything into build/ (or $GRIDRUSH_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GRIDRUSH_BUILD:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
