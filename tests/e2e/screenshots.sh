# Run by hand, not a test: takes the README's pictures from the real program.
#   bash tests/e2e/screenshots.sh PROGRAM [FOLDER]   (FOLDER defaults to docs/)
# A hall with 100 thousand yen plays the first machine in quick mode for a
# while, so that the graph and the history have something to show.
source "$(dirname "$0")/lib.sh"

out=$(realpath -m "${2:-$SOURCE_DIR/docs}")
mkdir -p "$out"
shot() { import -window "$WINDOW" "$out/$1.png"; }

copy_media
write_values "$WORK/data/money.txt" 100 0 47 60 0 0 100 0 0

start_display
start_game
shot entrance
key q            # quick mode
tap 1
sleep "${PLAY_SECONDS:-30}"
shot play
key r            # the reveal panel
shot reveal
key Return Return
tap Escape
expect_exit 0
echo "pictures in $out"
