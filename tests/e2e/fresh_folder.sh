# A fresh folder: ESC on the first entrance ends the program, which leaves
# the default wallet behind, and prints nothing but the line about a missing
# sound card.
source "$(dirname "$0")/lib.sh"

start_display
start_game
tap Escape
expect_exit 0
expect_wallet 30 0 47 60 0 0 30 0 0
[ ! -e "$WORK/data/settei_dai1.txt" ] || fail "a machine file was created without a machine"
expect_quiet
echo "PASS"
