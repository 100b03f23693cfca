# An edited wallet with the largest exchange rate (3000) and a machine whose every weight
# is 0, played with the setting shown: every game misses, the investment prompt
# comes twice, and the settlement exchanges nothing.
#   coins 47 -> 15 games -> 2, invest -> 49 -> game -> 46 (best coins in hand)
#   -> 15 games -> 1, prompt again: R abandons
#   funds 30 + 0 - 2 = 28; best funds stays 30; the difference never rises above 0
source "$(dirname "$0")/lib.sh"

copy_media
write_values "$WORK/data/money.txt" 30 0 47 3000 0 0 30 0 0
write_table 4 0 0 0 0 0 0 0 0
write_values "$WORK/data/settei4.txt" 0 0 0 0 0

start_display
start_game
key Tab          # setting display on
key 4            # 15 games, then the investment prompt
key Return       # invest; 16 games, the prompt again
key r            # abandon: the reveal panel
key Return       # the settlement screen
key Return       # the entrance
tap Escape
expect_exit 0
expect_wallet 28 0 47 3000 1 1 30 46 0
echo "PASS"
