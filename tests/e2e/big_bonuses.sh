# Every game a BIG on a setting-6 machine: three bonuses, then abandon the
# machine, settle and leave. The records and the settled funds follow from the
# default rates (lend 47, exchange 60):
#   coins 47 -> 44+311=355 -> 352+311=663 -> 660+311=971 (best coins in hand)
#   difference -3+311=308 -> 616 -> 924 (best difference)
#   funds 30 + 971/60 - 1 = 45 (best funds), days 1 (best days)
source "$(dirname "$0")/lib.sh"

copy_media
write_table 1 65536 0 0 0 0 0 0 0
write_values "$WORK/data/settei1.txt" 100 0 0 0 0

start_display
start_game
key 1              # install; the first game's lamp lights at once
key Return Return  # BIG 1: lamp notice, banner
key Return Return  # BIG 2
key Return         # lamp notice of BIG 3
# R ends the last banner and is still down at the next frame's R test,
# which opens the reveal panel.
before=$(picture)
xdotool keydown r
settle "$before"
xdotool keyup r
sleep "$STEP"
key Return         # the reveal panel
key Return         # the settlement screen
tap Escape         # the entrance
expect_exit 0
expect_wallet 45 0 47 60 1 1 45 971 924
echo "PASS"
