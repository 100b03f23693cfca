#!/usr/bin/env bash
# Renders the icon's PNGs from its SVG, one per size the desktop asks for:
#     tools/make_icon.sh
# Needs rsvg-convert (Debian librsvg2-bin, installed by tools/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icon"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png lamp.svg --output "lamp-$size.png"
done
