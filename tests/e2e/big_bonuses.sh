# Every game a BIG on a setting-6 machine: three bonuses; the R that ends the
# third banner stays down and is not taken for "abandon": the machine plays
# on into a fourth BIG. The window's close button then takes ESC's way out:
# the lamp and the banner end, the machine is revealed and settled, and the
# program ends. The records and the settled funds follow from the default
# rates (lend 47, exchange 60):
#   coins 47 -> 44+311=355 -> 663 -> 971 -> 1279 (best coins in hand)
#   difference -3+311=308 -> 616 -> 924 -> 1232 (best difference)
#   funds 30 + 1279/60 - 1 = 50 (best funds), days 1 (best days)
source "$(dirname "$0")/lib.sh"
: "${CLOSE_REQUEST:?the path of zelvane_close_request}"

copy_media
write_table 1 65536 0 0 0 0 0 0 0
write_values "$WORK/data/settei1.txt" 100 0 0 0 0

start_display
start_game
key 1              # install; the first game's lamp lights at once
key Return Return  # BIG 1: lamp notice, banner
key Return Return  # BIG 2
key Return         # lamp notice of BIG 3
before=$(picture)
xdotool keydown r  # ends the third banner and stays down over the next frame
settle "$before"   # the fourth BIG's lamp, not the reveal panel
xdotool keyup r
sleep "$STEP"
"$CLOSE_REQUEST" "$WINDOW" || fail "the close request was not sent"
expect_exit 0
expect_wallet 50 0 47 60 1 1 50 1279 1232
[ "$(tail -n1 "$DATA_DIR/book.csv" | grep -c ',quit,')" = 1 ] || fail "the machine was not booked as left with ESC"
echo "PASS"
