#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
# python3: the test that derives the crop development rows again runs its
# script (it is skipped without it). libxcb1-dev: the windows ask the X
# server which window holds the keyboard. xvfb, openbox, xdotool, x11-utils
# and libxcb-xtest0-dev: the window tests that need a real X server with a
# window manager start their own (Xvfb, and openbox, awaited with xprop),
# click there as a user does (xdotool) and type keys as the keyboard does
# (the X server's test extension).
pkgs=(cmake ninja-build g++ lld pkg-config libsqlite3-dev sqlite3 qt6-base-dev libqt6opengl6-dev qt6-charts-dev
      libgl-dev libxcb1-dev libxcb-xtest0-dev googletest libgtest-dev libbenchmark-dev python3
      xvfb openbox xdotool x11-utils)
# The sanitized build and the fuzz targets (scripts/sanitize.sh, CI): clang
# with its sanitizer and libFuzzer runtimes.
if [ "${KELVO_WITH_SANITIZERS:-0}" = 1 ]; then pkgs+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
