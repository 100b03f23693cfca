# Where the program cannot start it says why in one line and ends with
# status 1, writing nothing but the lock of its data folder and that line in
# its log there (for a start from the desktop's menu, with no terminal): no
# display at all, and no font for its texts.
source "$(dirname "$0")/lib.sh"

# start_fails NAME PATTERN ENV...: a start with the environment changed as
# given ends at once with status 1 and one line matching PATTERN.
start_fails() {
  local name=$1 pattern=$2 folder="$RUN_DIR/$1"
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && exec env "$@" XDG_RUNTIME_DIR="$RUN_DIR/runtime" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$PROGRAM") >"$RUN_DIR/$name.log" 2>&1 &
  LAUNCHED=$!
  STARTED+=("$LAUNCHED")
  wait_exit "$LAUNCHED" 10
  [ "$EXIT_STATUS" = 1 ] || fail "$name: status $EXIT_STATUS, expected 1"
  [ "$(wc -l <"$RUN_DIR/$name.log")" = 1 ] || fail "$name: not exactly one line"
  grep -q "$pattern" "$RUN_DIR/$name.log" || fail "$name: the line does not say why"
  [ "$(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./data ./data/zelvane.lock ./data/zelvane.log " ] ||
    fail "$name: files were written"
  [ "$(wc -l <"$folder/data/zelvane.log")" = 1 ] && grep -qF "$(cat "$RUN_DIR/$name.log")" "$folder/data/zelvane.log" ||
    fail "$name: the log does not hold the line"
}

start_fails no_display 'no display' -u DISPLAY -u WAYLAND_DISPLAY

start_display
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$RUN_DIR/no-fonts.conf"
start_fails no_font 'no font' FONTCONFIG_FILE="$RUN_DIR/no-fonts.conf"
echo "PASS"
