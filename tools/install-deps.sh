#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need;
# with --run-only, those that building, running and packaging the game need.
# Quick when everything is there already: only missing packages are fetched.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fontconfig libfontconfig-dev fonts-ipafont-gothic libcli11-dev nlohmann-json3-dev gettext
  libcairo2-dev help2man
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool xauth imagemagick
  dpkg-dev desktop-file-utils appstream librsvg2-bin
  # the browser build and its tests (tools/build-web.sh, tests/web)
  emscripten python3-fonttools chromium chromium-driver python3-selenium python3-pil
)
if [ "${1:-}" = "--run-only" ]; then
  packages=(g++ make cmake ninja-build pkg-config
            libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
            fontconfig libfontconfig-dev fonts-ipafont-gothic libcli11-dev nlohmann-json3-dev gettext
            libcairo2-dev help2man dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
