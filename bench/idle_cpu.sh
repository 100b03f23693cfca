#!/usr/bin/env bash
# What waiting costs: the game's CPU share while it waits at the entrance,
# beside a bare SDL window (bench/bare_window.c) waiting in SDL_WaitEvent,
# both measured in the same run on a private Xvfb display. Each figure is the
# user + system time of all the process's threads from /proc/PID/stat over
# the same stretch (10 s unless told), as a share of one core; the X server's
# share during each stretch is shown beside it.
#
# Usage: bench/idle_cpu.sh [PROGRAM [SECONDS]]
#   PROGRAM defaults to build/release/zelvane, built when missing.
# Exit status 1 when the game's share is over the goal of 0.5 %.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DIR=$PWD

PROGRAM=${1:-}
SECONDS_MEASURED=${2:-10}
GOAL=0.5
if [ -z "$PROGRAM" ]; then
  PROGRAM=build/release/zelvane
  if [ ! -x "$PROGRAM" ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_TESTS=OFF -DZELVANE_BENCH=OFF >/dev/null
    cmake --build build/release --target zelvane >/dev/null
  fi
fi
PROGRAM=$(realpath "$PROGRAM")

RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-idle.XXXXXX")
mkdir -p "$RUN_DIR/work/data"
mkdir -m 700 "$RUN_DIR/runtime"
STARTED=()
cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT

cc -O2 "$SOURCE_DIR/bench/bare_window.c" $(pkg-config --cflags --libs sdl2) -o "$RUN_DIR/bare_window"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$RUN_DIR/display" 2>"$RUN_DIR/xvfb.log" &
XVFB_PID=$!
STARTED+=("$XVFB_PID")
for _ in $(seq 100); do
  [ -s "$RUN_DIR/display" ] && break
  sleep 0.1
done
[ -s "$RUN_DIR/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$RUN_DIR/display")"

# Clock ticks of user + system time of PID, all threads (the fields after
# the command name, which may hold spaces, are counted from its closing ')').
ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

share() {  # share TICKS: percent of one core over the measured stretch
  awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }'
}

# measure NAME WINDOW-TITLE COMMAND...: starts the command in the working
# folder, waits for its window and a quiet second, then measures it.
measure() {
  local name=$1 title=$2 pid window p0 p1 x0 x1
  shift 2
  (cd "$RUN_DIR/work" && exec env XDG_RUNTIME_DIR="$RUN_DIR/runtime" "$@") >"$RUN_DIR/$name.log" 2>&1 &
  pid=$!
  STARTED+=("$pid")
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1) || true
  [ -n "$window" ] || { echo "$name: the window did not open" >&2; cat "$RUN_DIR/$name.log" >&2; exit 2; }
  sleep 2
  p0=$(ticks "$pid")
  x0=$(ticks "$XVFB_PID")
  sleep "$SECONDS_MEASURED"
  p1=$(ticks "$pid")
  x1=$(ticks "$XVFB_PID")
  kill -TERM "$pid"
  wait "$pid" || true
  RESULT=$(share $((p1 - p0)))
  XRESULT=$(share $((x1 - x0)))
}

measure game Zelvane "$PROGRAM"
GAME=$RESULT
GAME_X=$XRESULT
measure bare 'bare SDL window' "$RUN_DIR/bare_window"
BARE=$RESULT
BARE_X=$XRESULT

echo "idle for ${SECONDS_MEASURED} s under Xvfb, share of one core (/proc/PID/stat):"
printf '  %-34s %6s %%   (X server %s %%)\n' "zelvane waiting at the entrance" "$GAME" "$GAME_X"
printf '  %-34s %6s %%   (X server %s %%)\n' "bare SDL window in SDL_WaitEvent" "$BARE" "$BARE_X"
if awk -v g="$GAME" -v goal="$GOAL" 'BEGIN { exit !(g > goal) }'; then
  echo "  over the goal of ${GOAL} %"
  exit 1
fi
echo "  within the goal of ${GOAL} %"
