#!/usr/bin/env bash
# Builds the fuzz target of the data file reader with clang++ and runs it for
# a bounded time; fails on any finding (crash, sanitizer report, timeout).
#   fuzz/run.sh [seconds, default 30] [output folder, default build/fuzz]
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/build/fuzz}
cxx=${CLANGXX:-clang++}

mkdir -p "$out/corpus"
"$cxx" -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$root/fuzz/read_fuzz.cpp" "$root/src/files/labelled_values.cpp" "$root/src/files/file_io.cpp" \
    -o "$out/read_fuzz"

# New inputs go to the corpus under the output folder; the seeds stay as they are.
"$out/read_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/corpus"
