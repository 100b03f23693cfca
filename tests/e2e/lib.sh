# Shared by the end-to-end runs: a private X display, a working folder of the
# run's own, the real program started in it and driven by real key events,
# and a clean-up that ends only what the run started.
#
# A run script sources this file with the program's path as its first
# argument, then calls the functions below. Every wait has a bound, and the
# whole run is bounded by RUN_SECONDS.

set -euo pipefail

# The whole run under one time bound; the trap below still cleans up.
if [ -z "${ZELVANE_E2E_BOUNDED:-}" ]; then
  ZELVANE_E2E_BOUNDED=1 exec timeout --kill-after=10 "${RUN_SECONDS:-75}" bash "$0" "$@"
fi

# The screens read here are the Japanese ones, whatever the machine's locale
# (a run that wants English says so itself).
export LANG=C
unset LANGUAGE LC_ALL LC_MESSAGES

PROGRAM=$(realpath "$1")
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-e2e.XXXXXX")
WORK="$RUN_DIR/work"
mkdir -p "$WORK"
# The player's files of the run, where the program keeps them.
DATA_DIR="$WORK/data"
# Options given to every start of the program.
PROGRAM_ARGS=()
# The runtime folder of the run's own, so parallel runs never see each other.
mkdir -m 700 "$RUN_DIR/runtime"
# The fixed pause where no screen can be watched.
STEP=${STEP:-0.6}

STARTED=()
GAME_PID=

cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${STARTED[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT
trap 'echo "stopped by a signal" >&2; exit 124' TERM INT

# The one line the program prints where there is no sound card (as in CI).
NO_SOUND_LINE='no sound device: playing without sound'

fail() {
  echo "FAIL: $*" >&2
  local log text
  for log in "$RUN_DIR"/*.log; do
    text=$(grep -vxF "$NO_SOUND_LINE" "$log" || true)
    [ -z "$text" ] || printf -- '--- %s\n%s\n' "$(basename "$log")" "$text" >&2
  done
  exit 1
}

# Xvfb picks a free display number itself and writes it to fd 3 when ready.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$RUN_DIR/display" 2>"$RUN_DIR/xvfb.log" &
  STARTED+=("$!")
  for _ in $(seq 100); do
    [ -s "$RUN_DIR/display" ] && break
    sleep 0.1
  done
  [ -s "$RUN_DIR/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(head -n1 "$RUN_DIR/display")"
  export DISPLAY
}

# The images and the sound, for runs that install a machine.
copy_media() {
  mkdir -p "$DATA_DIR"
  cp "$SOURCE_DIR"/data/*.png "$SOURCE_DIR/data/oto.wav" "$DATA_DIR/"
}

# A sanitized program checks for leaks at its exit (unless a run sets
# LEAK_CHECK=0 before sourcing this file); a leak then makes the exit status
# non-zero. The suppressions cover only what system libraries keep.
#
# Under Xvfb SDL draws through Mesa's software GL driver (swrast_dri.so). The
# driver keeps a little memory to the end and is unloaded when the display
# closes, before the leak check: its memory then counts as leaked, and with
# the driver gone its frames have no name a suppression could match. Loaded
# from the start (after the sanitizer's runtime, which must come first), it
# stays to the end and what it keeps stays reachable; nothing else changes.
LEAK_PRELOAD=
if [ "${LEAK_CHECK:-1}" = 1 ]; then
  LEAK_OPTIONS=detect_leaks=1
  case "${LSAN_OPTIONS:-}" in
    *suppressions=*) ;;
    *) export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$SOURCE_DIR/tests/lsan.supp:print_suppressions=0" ;;
  esac
  asan_runtime=$(ldd "$PROGRAM" | awk '$1 ~ /^libasan/ { print $3 }')
  for gl_driver in "/usr/lib/$(gcc -print-multiarch 2>/dev/null)/dri/swrast_dri.so" /usr/lib64/dri/swrast_dri.so \
    /usr/lib/dri/swrast_dri.so; do
    if [ -n "$asan_runtime" ] && [ -f "$gl_driver" ]; then
      LEAK_PRELOAD="$asan_runtime $gl_driver"
      break
    fi
  done
else
  LEAK_OPTIONS=detect_leaks=0
fi

# launch FOLDER LOG: starts the program in FOLDER; its PID is in LAUNCHED.
# LAUNCH_ENV holds more VAR=VALUE settings for the start (none unless a run sets them).
LAUNCH_ENV=()
launch() {
  (cd "$1" && exec env XDG_RUNTIME_DIR="$RUN_DIR/runtime" "${LAUNCH_ENV[@]}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$LEAK_OPTIONS" \
    ${LEAK_PRELOAD:+LD_PRELOAD="$LEAK_PRELOAD"} "$PROGRAM" "${PROGRAM_ARGS[@]}") >"$2" 2>&1 &
  LAUNCHED=$!
  STARTED+=("$LAUNCHED")
}

# The window's picture as a checksum; empty when it cannot be read.
picture() {
  import -silent -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# settle [BEFORE]: waits until the window shows a picture other than BEFORE
# and that picture has stood still for a while: the program then waits for
# the player. A key pressed any earlier could be lost, since every screen
# first waits for all keys to be up and then for a new press.
settle() {
  local before=${1:-} last='' now still=0
  for _ in $(seq 150); do
    now=$(picture)
    if [ "$now" = "$last" ] && [ "$now" != "$before" ]; then
      still=$((still + 1))
      [ "$still" -ge 2 ] && return 0
    else
      still=0
    fi
    last=$now
    sleep 0.15
  done
  fail "the screen did not come to rest"
}

# Starts the program in the working folder and waits for its first screen.
start_game() {
  launch "$WORK" "$RUN_DIR/game.log"
  GAME_PID=$LAUNCHED
  WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zelvane$' | head -n1) || true
  [ -n "$WINDOW" ] || fail "the window did not open"
  # Key events go to the window under the pointer when nobody manages focus.
  xdotool mousemove --window "$WINDOW" 5 5
  # The window opens black, in its first size; the entrance draws over it.
  local WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  settle "$(head -c $((WIDTH * HEIGHT * 3)) /dev/zero | md5sum | cut -c1-32)"
}

# key NAME...: one press each, each followed by the next screen at rest.
key() {
  local name before
  for name in "$@"; do
    before=$(picture)
    xdotool key "$name"
    settle "$before"
  done
}

# tap NAME: one press and a fixed pause, where no screen comes to rest (quick
# play) or the program ends.
tap() {
  xdotool key "$1"
  sleep "$STEP"
}

# wait_exit PID SECONDS: sets EXIT_STATUS to PID's exit status; a failure when
# PID outlives the bound. (Not in a subshell: only this shell can wait for it.)
wait_exit() {
  local tenths=$(($2 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "process $1 still running after $2 s"
  EXIT_STATUS=0
  wait "$1" || EXIT_STATUS=$?
  # Its number may be reused now: the clean-up must not touch it.
  local pid kept=()
  for pid in "${STARTED[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  STARTED=("${kept[@]}")
}

# expect_exit STATUS: the game ends by itself within a few seconds with STATUS.
expect_exit() {
  wait_exit "$GAME_PID" 10
  [ "$EXIT_STATUS" = "$1" ] || fail "the program ended with status $EXIT_STATUS, expected $1"
}

# expect_quiet [LOG]: the run printed nothing but, without a sound card, the
# one line that says so.
expect_quiet() {
  local log=${1:-$RUN_DIR/game.log} lines
  lines=$(grep -cvxF "$NO_SOUND_LINE" "$log" || true)
  [ "$lines" = 0 ] || fail "the program printed more than the sound line: $(head -c 2000 "$log")"
  [ "$(grep -cxF "$NO_SOUND_LINE" "$log" || true)" -le 1 ] || fail "the sound line came more than once"
}

# The wallet's labels in Shift-JIS, as printf escapes.
WALLET_LABELS=(
  '\x8c\xbb\x8e\x91\x8b\xe0\x28\x90\xe7\x89\x7e\x92\x50\x88\xca\x29'
  '\x83\x51\x81\x5b\x83\x80\x83\x49\x81\x5b\x83\x6f\x81\x5b\x89\xf1\x90\x94'
  '\x91\xdd\x8f\x6f\x96\x87\x90\x94\x2f\x90\xe7\x89\x7e'
  '\x8c\xf0\x8a\xb7\x97\xa6\x28\x35\x30\x81\xa8\x93\x99\x89\xbf\x81\x41\x36\x30\x81\xa8\x36\x96\x87\x8c\xf0\x8a\xb7\x29'
  '\x93\xfa\x90\x94'
  '\x89\xdf\x8b\x8e\x8d\xc5\x8d\x82\x93\xfa\x90\x94'
  '\x89\xdf\x8b\x8e\x8d\xc5\x8d\x82\x8e\x91\x8b\xe0\x8e\x63\x8d\x82'
  '\x89\xdf\x8b\x8e\x8d\xc5\x8d\x82\x8f\x75\x8a\xd4\x8a\x6c\x93\xbe\x96\x87\x90\x94'
  '\x89\xdf\x8b\x8e\x8d\xc5\x8d\x82\x8f\x75\x8a\xd4\x8d\xb7\x96\x87'
)

# wallet_bytes FUNDS GAMEOVERS LEND EXCHANGE DAYS BESTDAYS BESTFUNDS BESTCOINS BESTDIFF
wallet_bytes() {
  local i values=("$@")
  for i in "${!WALLET_LABELS[@]}"; do
    printf "${WALLET_LABELS[$i]}\r\n%d\r\n" "${values[$i]}"
  done
}

# expect_wallet VALUES...: data/money.txt holds exactly these nine values.
expect_wallet() {
  local file="$DATA_DIR/money.txt"
  [ -f "$file" ] || fail "no data/money.txt"
  wallet_bytes "$@" >"$RUN_DIR/expected-money.txt"
  if ! cmp -s "$RUN_DIR/expected-money.txt" "$file"; then
    echo "expected values: $*" >&2
    echo "found:" >&2
    tr -d '\r' <"$file" | sed -n '2~2p' | tr '\n' ' ' >&2
    echo >&2
    fail "data/money.txt differs from the expected bytes"
  fi
}

# write_values FILE VALUE...: a data file of the labelled format with ASCII labels.
write_values() {
  local file=$1 n=0 value
  shift
  mkdir -p "$(dirname "$file")"
  : >"$file"
  for value in "$@"; do
    printf 'value %d\r\n%s\r\n' "$n" "$value" >>"$file"
    n=$((n + 1))
  done
}

# write_table TYPE SINGLEBIG SINGLEREG CHERRYBIG CHERRYREG MIDDLECHERRYBIG GRAPE REPLAY CORNERCHERRY:
# the machine table of TYPE with the same weights for all six settings, blocks in file order.
write_table() {
  local type=$1 weight values=()
  shift
  for weight in "$@"; do values+=("$weight" "$weight" "$weight" "$weight" "$weight" "$weight"); done
  write_values "$DATA_DIR/settei_dai$type.txt" "${values[@]}" 270 360
}
