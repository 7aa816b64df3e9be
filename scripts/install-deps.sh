#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when any is missing.
# Every name below is a real package (not a name another package merely provides), so that
# dpkg-query reports it installed once it is: with nothing missing the script prints nothing and
# runs no package command, and needs neither root nor sudo.
#   scripts/install-deps.sh          install what is missing
#   scripts/install-deps.sh --list   print the package names, one a line
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-dev lld libfreetype-dev
  python3 qt6-base-dev qt6-base-dev-tools qt6-5compat-dev
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev libpulse-dev libexpat1-dev
  fonts-ipafont-mincho fonts-ipafont-gothic
  xvfb xauth xdotool openbox x11-utils libxcb1-dev dbus dbus-x11 libdbus-1-dev libglib2.0-bin pulseaudio pulseaudio-utils
  sox lame mpg123 ffmpeg hyperfine id3v2 eyed3 imagemagick jbig2dec libjbig2dec0-dev libfftw3-dev libliquid-dev
  libtag1-dev zlib1g-dev libssl-dev ncompress
)
usage="usage: scripts/install-deps.sh [--list]"
list=false
for arg in "$@"; do
  case $arg in
    -h | --help)
      printf '%s\n%s\n' "$usage" "Installs the Debian packages the build, the tests and the tools need, when any is
missing (through apt-get, as root or with sudo); with nothing missing it runs no package command.
--list prints the package names, one a line."
      exit 0 ;;
    --list) list=true ;;
    -*) printf 'install-deps.sh: unknown option %s\n%s\n' "$arg" "$usage" >&2; exit 2 ;;
    *) printf 'install-deps.sh: unexpected argument %s\n%s\n' "$arg" "$usage" >&2; exit 2 ;;
  esac
done
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# One query for the whole list; names dpkg has never heard of print nothing (and an error,
# which is not ours to show), so they count as missing.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these packages are missing and installing them needs root (or sudo): ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
