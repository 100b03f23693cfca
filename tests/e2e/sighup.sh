# A closed terminal (SIGHUP) ends the program as SIGTERM does: normally, with
# status 0, at the entrance, during play and at the game-over screens, where
# the game over is still recorded.
#   entrance: the default wallet, untouched
#   play: the wallet as the entrance left it (nothing settles a machine whose
#     run is cut short: it is kept, to be offered at the next start)
#   game over: funds 1 buy one machine that misses every game; after 15 games
#     (47 - 45 = 2 coins) nothing is left to invest: game over number 1, funds
#     back to 30, days back to 0, best days 1, best coins in hand 44
source "$(dirname "$0")/lib.sh"

# fresh_data: the working folder's data as at a first start, with the media.
fresh_data() {
  rm -rf "$WORK/data"
  copy_media
}

hang_up() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before the signal"
  kill -HUP "$GAME_PID"
  expect_exit 0
  expect_quiet
}

start_display

fresh_data
start_game
hang_up
expect_wallet 30 0 47 60 0 0 30 0 0

fresh_data
write_table 2 0 0 0 0 0 0 65536 0
start_game
key q            # quick mode: games run without a pause
tap 2
sleep 1
hang_up
expect_wallet 30 0 47 60 0 0 30 0 0
[ -f "$WORK/data/kept_machine.txt" ] || fail "the machine in play was not kept"

fresh_data
write_values "$WORK/data/money.txt" 1 0 47 60 0 0 30 0 0
write_table 1 0 0 0 0 0 0 0 0
write_values "$WORK/data/settei1.txt" 100 0 0 0 0
start_game
key 1            # 15 games, then the first game-over screen
hang_up
expect_wallet 30 1 47 60 0 1 30 44 0
echo "PASS"
