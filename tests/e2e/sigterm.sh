# SIGTERM in the middle of quick play ends the program normally and leaves
# the wallet as the last settlement wrote it, with the machine in play kept;
# the next start offers it, and R there settles it (funds 29 - 1 = 28,
# days 2, one more row in the book), never to be offered again. Every game is a replay, so the
# coins never move: the first machine settles 47 coins for nothing,
# funds 30 - 1 = 29, best coins in hand 47, days 1.
# Two starts of the program: more time than one run.
export RUN_SECONDS=${RUN_SECONDS:-150}
source "$(dirname "$0")/lib.sh"

copy_media
write_table 2 0 0 0 0 0 0 65536 0

start_display
start_game
key q            # quick mode: games run without a pause
tap 2
sleep 1
key r            # abandon the first machine: the reveal panel
key Return       # the settlement screen
key Return       # the entrance
tap 2            # the second machine, played until the signal
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before the signal"
kill -TERM "$GAME_PID"
expect_exit 0
expect_wallet 29 0 47 60 1 1 30 47 0
[ -f "$WORK/data/kept_machine.txt" ] || fail "the machine in play was not kept"

start_game
key r            # the kept machine's reveal panel
key Return       # its settlement
key Return       # the entrance again, with no machine waiting
[ ! -e "$WORK/data/kept_machine.txt" ] || fail "the settled machine is still kept"
tap Escape       # leave the hall
expect_exit 0
expect_wallet 28 0 47 60 2 2 30 47 0
[ "$(grep -c ',abandon,' "$WORK/data/book.csv")" = 2 ] || fail "the book does not hold both machines"
echo "PASS"
