# A fresh folder: ESC on the first entrance ends the program, which leaves
# the default wallet behind, and prints nothing but the line about a missing
# sound card. Started with --data-dir on a new folder, the build fills it
# with its own lamp images and sound, and the machine shows its lamp.
source "$(dirname "$0")/lib.sh"

start_display
start_game
tap Escape
expect_exit 0
expect_wallet 30 0 47 60 0 0 30 0 0
[ ! -e "$WORK/data/settei_dai1.txt" ] || fail "a machine file was created without a machine"
expect_quiet

DATA_DIR="$RUN_DIR/new/data"
PROGRAM_ARGS=(--data-dir "$DATA_DIR")
write_table 1 0 0 0 0 0 0 0 0   # every game a miss: the dark lamp stays on the screen
start_game
for name in lamp1.png nasi1.png oto.wav; do
  cmp -s "$SOURCE_DIR/data/$name" "$DATA_DIR/$name" || fail "$name is not the default in the new folder"
done
key 1
import -silent -window "$WINDOW" "$RUN_DIR/play.png"
lamp=$(convert "$RUN_DIR/play.png" -format '%[hex:p{300,380}]' info:)
[ "$lamp" = "CBCBD3" ] || fail "the dark lamp is not on the play screen: $lamp"
tap Escape
key Return
tap Return
expect_exit 0
expect_quiet
echo "PASS"
