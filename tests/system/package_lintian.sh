#!/usr/bin/env bash
# The Debian package, as `cpack -G DEB` makes it in the build folder, passes Debian's own checker:
# lintian reports no error and no warning of any kind, whatever the package holds.
set -u
build=$(cd "$1" && pwd) || exit 1
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (scripts/deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB failed"; exit 1; }
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack made no package: $(ls "$work")"; exit 1; }
# The tags are on standard output; standard error (where root is warned against) is shown on a
# failure.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
status=$?
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' "$work/lintian.out"; then
  echo "FAIL: lintian (status $status) on ${deb##*/}:"
  cat "$work/lintian.out" "$work/lintian.err" | grep -v 'running with root privileges' | sed 's/^/  /'
  exit 1
fi
echo "ok: lintian finds no error or warning in ${deb##*/}"
