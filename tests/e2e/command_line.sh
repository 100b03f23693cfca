# The options that change a run. --seed: the same seed and the same keys give
# the same wallet, another seed another one. A quick-mode machine where a
# game is a grape or a miss (7 coins for 3, about 1 in 3) runs through the
# 2 thousand yen of an edited wallet in about a hundred games; the records of
# the run (most coins in hand, highest net coins) stay in the wallet after
# the game over. --scale: the window's first size.
source "$(dirname "$0")/lib.sh"

# play_seeded SEED NAME: one whole run from the same files; its wallet in $RUN_DIR/wallet-NAME.
play_seeded() {
  rm -rf "$DATA_DIR"
  write_values "$DATA_DIR/money.txt" 2 0 47 60 0 0 2 0 0
  write_table 1 0 0 0 0 0 20000 0 0
  PROGRAM_ARGS=(--seed "$1")
  start_game
  key q        # quick mode on
  key 1        # the games run until the funds are gone: the game over
  key Return   # the setting of the machine
  tap Return
  expect_exit 0
  cp "$DATA_DIR/money.txt" "$RUN_DIR/wallet-$2"
}

# values_of NAME: the nine values of a saved wallet.
values_of() { tr -d '\r' <"$RUN_DIR/wallet-$1" | sed -n '2~2p' | tr '\n' ' '; }

# window_size: the window's width x height.
window_size() {
  local WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  echo "${WIDTH}x$HEIGHT"
}

start_display
play_seeded 1234 first
play_seeded 1234 again
play_seeded 99 other
[ "$(tr -d '\r' <"$RUN_DIR/wallet-first" | sed -n 4p)" = 1 ] || fail "the run did not end in a game over"
cmp -s "$RUN_DIR/wallet-first" "$RUN_DIR/wallet-again" ||
  fail "the same seed left another wallet: $(values_of first) / $(values_of again)"
! cmp -s "$RUN_DIR/wallet-first" "$RUN_DIR/wallet-other" || fail "another seed left the same wallet"
echo "wallets: $(values_of first) / $(values_of other)"

# The screen is 1280 x 1024: twice 640 x 480 fits, three times does not and
# gives the largest that fits.
for scale in 2 3; do
  PROGRAM_ARGS=(--scale "$scale")
  start_game
  [ "$(window_size)" = 1280x960 ] || fail "--scale $scale opened a window of $(window_size)"
  tap Escape
  expect_exit 0
done
echo "PASS"
