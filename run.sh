#!/usr/bin/env bash
# Builds the game in Release and starts it from this folder, which holds data/.
# Options go to the game (./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --run-only
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_TESTS=OFF -DZELVANE_BENCH=OFF >/dev/null
cmake --build build/release --target zelvane
exec build/release/zelvane "$@"
