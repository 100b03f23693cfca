# The window's close button at every kind of wait, three times each: the
# lamp and the banner of a machine whose every game is a REG (the banner also
# with the request sent as it comes, and with the window out of focus), and the
# investment prompt, the reveal panel and the settlement screen of one whose
# every game misses. Each time the program takes ESC's way out and ends by
# itself with status 0, the machine settled: its row in the book and the
# wallet saved with the day counted.
source "$(dirname "$0")/lib.sh"
: "${CLOSE_REQUEST:?the path of zelvane_close_request}"
ROUNDS=${ROUNDS:-3}

# fresh_data WEIGHTS...: a new data folder with the Classic machine's table.
fresh_data() {
  rm -rf "$DATA_DIR"
  copy_media
  write_table 4 "$@"
  write_values "$DATA_DIR/settei4.txt" 100 0 0 0 0
}

# close_and_check END [OPTION]: the request, then the program's end and its files.
close_and_check() {
  "$CLOSE_REQUEST" ${2:+"$2"} "$WINDOW" || fail "the close request was not sent"
  expect_exit 0
  [ "$(tail -n1 "$DATA_DIR/book.csv" | grep -c ",$1,")" = 1 ] || fail "the machine was not booked as $1"
  local days
  days=$(tr -d '\r' <"$DATA_DIR/money.txt" | sed -n '10p')
  [ "$days" = 1 ] || fail "the wallet was not saved with the day counted (days $days)"
}

start_display
for round in $(seq "$ROUNDS"); do
  fresh_data 0 65536 0 0 0 0 0 0
  start_game
  key 4                  # the first game's lamp lights at once
  close_and_check quit   # at the lamp

  fresh_data 0 65536 0 0 0 0 0 0
  start_game
  key 4 Return           # the banner
  close_and_check quit

  fresh_data 0 65536 0 0 0 0 0 0
  start_game
  key 4
  xdotool key Return     # the request as the banner comes, the lamp's key just pressed
  close_and_check quit

  fresh_data 0 65536 0 0 0 0 0 0
  start_game
  key 4 Return
  close_and_check quit --unfocused   # the banner, the window out of focus first

  fresh_data 0 0 0 0 0 0 0 0
  start_game
  key 4                  # 15 games, then the investment prompt
  close_and_check quit

  fresh_data 0 0 0 0 0 0 0 0
  start_game
  key 4 r                # the reveal panel of the abandoned machine
  close_and_check abandon

  fresh_data 0 0 0 0 0 0 0 0
  start_game
  key 4 r Return         # the settlement screen
  close_and_check abandon
  echo "round $round: closed at the lamp, the banner (settled, coming, unfocused), the prompt, the reveal and the settlement"
done
echo "PASS"
