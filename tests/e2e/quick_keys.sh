# Keys typed faster than the screen is drawn, through the real window: the
# same digit twice within one pump of the events is two digits. A rate typed
# as "5", "5" and ENTER in one burst becomes 55 and is saved; the same on the
# keypad. (The keys go 4 ms apart: X stamps keys sent at once with one time,
# which the window half takes for a held key's repeat, as it must.)
source "$(dirname "$0")/lib.sh"

start_display
start_game
key k                                  # the lend rate's entry, waiting for digits
before=$(picture)
xdotool key --delay 4 5 5 Return       # press, release, press, release, ENTER: within one frame
settle "$before"                       # the entrance again, with the new rate
key m
before=$(picture)
xdotool key --delay 4 KP_7 KP_7 Return
settle "$before"
tap Escape
expect_exit 0
expect_wallet 30 0 55 77 0 0 30 0 0
echo "PASS"
