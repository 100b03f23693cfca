# A resized window: at twice the size every pixel becomes a sharp 2 x 2 block;
# at a size between whole multiples the picture keeps its own size in the
# middle of black bars. Keys and the number entry work the same afterwards.
source "$(dirname "$0")/lib.sh"

start_display
start_game
shots="$RUN_DIR/shots"
mkdir -p "$shots"
# capture NAME W H: the window's picture, which must be W x H.
capture() {
  import -window "$WINDOW" "$shots/$1.png"
  local size
  size=$(identify -format '%wx%h' "$shots/$1.png")
  [ "$size" = "$2x$3" ] || fail "the $1 picture is $size, expected $2x$3"
}
# same A B: the two pictures differ in no pixel.
same() {
  local differ
  differ=$(compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "$1 and $2 differ in $differ pixels"
}

capture plain 640 480
# At the top-left corner the whole window lies on the screen and can be captured.
xdotool windowmove --sync "$WINDOW" 0 0
before=$(picture)
xdotool windowsize --sync "$WINDOW" 1280 960
settle "$before"
capture double 1280 960
# Picking one pixel of each 2 x 2 block gives the plain picture back only if
# the blocks are whole: any smoothing mixes the colours at every text edge.
mogrify -sample 640x480! "$shots/double.png"
same plain double

before=$(picture)
xdotool windowsize --sync "$WINDOW" 1000 800
settle "$before"
capture boxed 1000 800
cp "$shots/plain.png" "$shots/expected.png"
mogrify -background black -gravity center -extent 1000x800 "$shots/expected.png"
same expected boxed

# The lend rate entry at this size: K, 5, 0, ENTER, then leave.
key k 5 0 Return
tap Escape
expect_exit 0
expect_wallet 30 0 50 60 0 0 30 0 0
echo "PASS"
