#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev libfreetype-dev python3
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6core5compat6-dev
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev libpulse-dev
  fonts-ipafont-mincho fonts-ipafont-gothic
  xvfb xauth dbus dbus-x11 pulseaudio pulseaudio-utils xdotool openbox x11-utils
  sox lame mpg123 ffmpeg hyperfine id3v2 eyed3 imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
