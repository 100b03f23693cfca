# One copy per data folder. A second copy on the same folder, started from
# another folder with another runtime folder, home and temporary folder, ends
# at once with a failure status and one line, touching no file, even once the
# lock file is deleted; a copy on
# another data folder runs beside the first; the first goes on and still
# answers its keys.
source "$(dirname "$0")/lib.sh"

start_display
start_game
mkdir -p "$RUN_DIR/second/home" "$RUN_DIR/second/tmp" "$RUN_DIR/second/runtime" "$RUN_DIR/third"
chmod 700 "$RUN_DIR/second/runtime"
listing() { ls -la --time-style=full-iso "$DATA_DIR" | md5sum; }
before=$(listing)
LAUNCH_ENV=(XDG_RUNTIME_DIR="$RUN_DIR/second/runtime" HOME="$RUN_DIR/second/home" TMPDIR="$RUN_DIR/second/tmp")
PROGRAM_ARGS=(--data-dir "$WORK/../work/data")
launch "$RUN_DIR/second" "$RUN_DIR/second.log"
wait_exit "$LAUNCHED" 5
[ "$EXIT_STATUS" != 0 ] || fail "the second copy ended with status 0"
[ "$(wc -l <"$RUN_DIR/second.log")" = 1 ] || fail "the second copy did not say why in one line"
grep -q "another copy is already running on the data folder" "$RUN_DIR/second.log" ||
  fail "the second copy's line does not say why"
[ "$(listing)" = "$before" ] || fail "the second copy touched the data folder"
[ -z "$(find "$RUN_DIR/second" -type f)" ] || fail "the second copy wrote files"

# The lock file deleted under the first copy lets no second one in: the lock
# is on the folder itself.
rm -f "$DATA_DIR/zelvane.lock"
before=$(listing)
launch "$RUN_DIR/second" "$RUN_DIR/second.log"
wait_exit "$LAUNCHED" 5
[ "$EXIT_STATUS" != 0 ] || fail "with the lock file deleted, a second copy ran"
grep -q "another copy is already running on the data folder" "$RUN_DIR/second.log" ||
  fail "with the lock file deleted, the second copy's line does not say why"
[ "$(listing)" = "$before" ] || fail "with the lock file deleted, the second copy touched the data folder"

# Another data folder: both copies run.
LAUNCH_ENV=()
PROGRAM_ARGS=()
launch "$RUN_DIR/third" "$RUN_DIR/third.log"
THIRD=$LAUNCHED
for _ in $(seq 100); do
  [ "$(xdotool search --name '^Zelvane$' 2>/dev/null | wc -l)" = 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --name '^Zelvane$' | wc -l)" = 2 ] || fail "the copy on another folder did not open its window"
for _ in $(seq 50); do
  [ -f "$RUN_DIR/third/data/money.txt" ] && break
  sleep 0.1
done
[ -f "$RUN_DIR/third/data/money.txt" ] || fail "the copy on another folder did not come to its entrance"
kill -TERM "$THIRD"
wait_exit "$THIRD" 10
[ "$EXIT_STATUS" = 0 ] || fail "the copy on another folder ended with status $EXIT_STATUS"

kill -0 "$GAME_PID" 2>/dev/null || fail "the first copy ended too"
# Keys go to the window under the pointer; the third window stood there.
xdotool mousemove --window "$WINDOW" 5 5
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
key q            # still answers: quick mode on
tap Escape
expect_exit 0
expect_wallet 30 0 47 60 0 0 30 0 0
echo "PASS"
