#!/usr/bin/env bash
# Installs what building, running and testing Tirna Tools needs on Debian 12.
# Asks apt only when something is missing, so a ready machine starts at once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libcli11-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick python3 tiled
  help2man lintian desktop-file-utils appstream man-db
  mingw-w64 wine64 dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
