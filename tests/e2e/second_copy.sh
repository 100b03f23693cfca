# A second copy started while one runs ends at once with a failure status and
# touches no file; the first copy goes on and still answers its keys.
source "$(dirname "$0")/lib.sh"

start_display
start_game
mkdir -p "$RUN_DIR/second"
launch "$RUN_DIR/second" "$RUN_DIR/second.log"
wait_exit "$LAUNCHED" 5
[ "$EXIT_STATUS" != 0 ] || fail "the second copy ended with status 0"
[ -z "$(ls -A "$RUN_DIR/second")" ] || fail "the second copy wrote files"
[ "$(xdotool search --name '^Zelvane$' | wc -l)" = 1 ] || fail "not exactly one window"
kill -0 "$GAME_PID" 2>/dev/null || fail "the first copy ended too"
key q            # still answers: quick mode on
tap Escape
expect_exit 0
expect_wallet 30 0 47 60 0 0 30 0 0
echo "PASS"
