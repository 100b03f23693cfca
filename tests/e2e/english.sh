# The game in English, end to end: L at the entrance switches at once and is
# remembered; the next start, with no option, is English again and plays
# through a machine (the pause menu, the estimate, abandoning), the balance
# screen and a game over; --lang ja wins over the remembered choice for its
# run; F11 and Alt+ENTER switch the window to the whole screen and back, and
# Alt+ENTER at the investment prompt does not invest.
# (A few seconds of play per machine: some minutes in all.)
source "$(dirname "$0")/lib.sh"

# Japanese by the locale, whatever the machine running the test uses.
LAUNCH_ENV=(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C)
# Every game a miss: no bonus ever waits for a key. 2 thousand yen, 1000
# coins a thousand (some seconds of play), none back: the first machine can be
# abandoned, the second runs dry.
copy_media
write_values "$DATA_DIR/money.txt" 2 0 1000 3000 0 0 2 0 0
for type in 1 2 3 4; do write_table "$type" 0 0 0 0 0 0 0 0; done
SETTINGS="$DATA_DIR/settings.txt"

geometry() {
  local WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  echo "${WIDTH}x${HEIGHT}"
}

start_display

# 1. Japanese by the locale; L switches at once and is remembered.
echo "1. the locale, L" >&2
start_game
japanese=$(picture)
key l
english=$(picture)
[ "$english" != "$japanese" ] || fail "L did not change the entrance"
grep -qx $'language=en\r' "$SETTINGS" || fail "the choice was not remembered: $(cat "$SETTINGS" 2>/dev/null)"
tap Escape
expect_exit 0
expect_quiet

# 2. The next start is English by itself, and plays through.
echo "2. remembered, played through" >&2
start_game
[ "$(picture)" = "$english" ] || fail "the remembered language did not come back"
tap 1            # games run
key space        # the pause menu
key e            # the estimate
key space        # back to the pause menu
key r            # abandon: the reveal
key Return       # the settlement
key Return       # the entrance again
key b            # the balance screen
key Return       # the entrance
key 1            # the second machine runs dry after its games: the game over
key Return       # the setting of the machine
tap Return
expect_exit 0
expect_quiet
# What is stored does not change with the language: the wallet's Shift-JIS
# labels, the book's header; the game over started the wallet afresh.
[ "$(tr -d '\r' <"$DATA_DIR/money.txt" | sed -n '1p;2p;4p' | tr '\n' ' ')" = "$(printf "${WALLET_LABELS[0]}") 30 1 " ] ||
  fail "the wallet after the game over: $(tr -d '\r' <"$DATA_DIR/money.txt" | sed -n '2~2p' | tr '\n' ' ')"
head -n1 "$DATA_DIR/book.csv" | grep -q '^time,' || fail "the book's header changed: $(head -n1 "$DATA_DIR/book.csv")"

# 3. --lang ja wins for its run; full screen and back; Alt+ENTER is no ENTER.
echo "3. --lang ja, full screen" >&2
# The wallet of the first start, so that the entrance shows the same figures.
write_values "$DATA_DIR/money.txt" 2 0 1000 3000 0 0 2 0 0
PROGRAM_ARGS=(--lang ja)
start_game
[ "$(picture)" = "$japanese" ] || fail "--lang ja did not win over the remembered English"
window=$(geometry)
key 1            # the games, then the investment prompt
prompt=$(picture)
# Without a window manager (as under Xvfb) the whole screen cannot be seen:
# what is checked is that F11 and Alt+ENTER come back to the window as it
# was, and that Alt+ENTER is not the ENTER that would invest here.
for switch in F11 alt+Return; do
  xdotool key "$switch"
  sleep "$STEP"
  xdotool key "$switch"
  sleep "$STEP"
  [ "$(geometry)" = "$window" ] || fail "$switch twice did not give the window back: $(geometry)"
  [ "$(picture)" = "$prompt" ] || fail "$switch twice changed the investment prompt"
done
key Escape       # the reveal
key Return       # the settlement
tap Return
expect_exit 0
grep -qx $'language=en\r' "$SETTINGS" || fail "--lang changed the remembered choice"
echo "PASS"
