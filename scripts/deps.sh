#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Gridrush need.
# Only missing packages are installed; through sudo when not root.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config liballegro4-dev libenet-dev
  # the network library's manual, for whoever works on the online race
  libenet-doc
  # assets made at build time: songs from ABC text, instrument patches for the MIDI synthesiser
  abcmidi freepats
  # start-up messages on X11 go through xmessage
  x11-utils
  # tests: unit, benchmarks, sanitizers and fuzzing, end to end under a virtual X server
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xdotool imagemagick
  # the probes of the benchmarks read the screen through Xlib and its shared-memory extension
  libx11-dev libxext-dev
  # the latency probe of the benchmarks presses keys in the X server through its test extension
  libxtst-dev
  # end-to-end journeys: screenshots are judged by a script in Python's standard library
  python3
  # online journeys: network namespaces on a bridge, and emulated slow and lossy links
  iproute2 vde2 vde-switch vde-wirefilter
  # the installed game: validators of the desktop entry, the AppStream metadata and the manual
  # page; the Debian package's dependencies (dpkg-shlibdeps, which CPack runs only where `file` is)
  # and Debian's checker of the package
  desktop-file-utils appstream man-db groff-base dpkg-dev file lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
