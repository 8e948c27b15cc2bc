#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes gridrush_VERSION_ARCH.deb holding exactly the install
# list under /usr, depending on the libraries dpkg-shlibdeps found (the game library among them);
# unpacked into a folder of its own, the game starts from there, shows the title, and its close
# button ends it with status 0.
set -u
. "$(dirname "$0")/journey.sh" "$1" "$2" "13 package"
begin_journey
command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing (scripts/deps.sh installs dpkg-dev)"
version=$("$GAME_SOURCE/gridrush" --version) || fail "gridrush --version failed"
version=${version#gridrush }
arch=$(dpkg --print-architecture)
(cd "$E2E_BUILD" && cpack -G DEB --config CPackConfig.cmake -B "$WORK/package") >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB failed"; }
deb=$WORK/package/gridrush_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb: $(ls "$WORK/package")"
pass "cpack made ${deb##*/}"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort)
expected=$(expected_install_list | LC_ALL=C sort)
[ "$listed" = "$expected" ] ||
  fail "the package's files differ from the install list:$(echo; diff <(echo "$expected") <(echo "$listed"))"
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *liballegro4.4*) ;;
  *) fail "the package does not depend on the game library: Depends: $depends" ;;
esac
case $depends in
  *libenet7*) ;;
  *) fail "the package does not depend on the network library of the online race: Depends: $depends" ;;
esac
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"
pass "the package holds the install list under /usr and depends on: $depends"

unpacked=$WORK/unpacked
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"
mkdir -p "$WORK/elsewhere"
start_program "$WORK/elsewhere" "$unpacked/usr/games/gridrush"
reach_title
pass "the unpacked game started from another folder shows the title"
close_window
expect_clean_end "the close button on the title"
pass "the close button ended the unpacked game with status 0, nothing left running"
