# A week of play as a new player has it: several runs, several machines, a
# game over. The balance book gets one row per machine, and its figures add
# up: each row's funds are the previous row's plus the money returned less
# the money put in, the last row's funds are the wallet's, and the balance
# screen opens on B and goes back to the entrance on any key.
RUN_SECONDS=${RUN_SECONDS:-170}
source "$(dirname "$0")/lib.sh"

copy_media
# Type 4 misses every game, so a run on it ends in a game over.
write_table 4 0 0 0 0 0 0 0 0
BOOK="$WORK/data/book.csv"

start_display

# Day one: two machines, the second left with ESC.
start_game
key q
tap 1
sleep 1
key r Return Return  # abandon: reveal, settlement, entrance
tap 2
sleep 1
key Escape Return    # leave: reveal, settlement
tap Return
expect_exit 0

# Day two: one machine, then the balance screen, then leave.
start_game
key q
tap 3
sleep 1
key r Return Return
entrance=$(picture)
key b
[ "$(picture)" != "$entrance" ] || fail "B did not show the balance screen"
key space
[ "$(picture)" = "$entrance" ] || fail "a key on the balance screen did not bring the entrance back"
tap Escape
expect_exit 0

# Day three: down to the last thousand on the machine that never pays.
funds=$(tr -d '\r' <"$WORK/data/money.txt" | sed -n 2p)
days=$(tr -d '\r' <"$WORK/data/money.txt" | sed -n 10p)
wallet_bytes 1 0 47 60 "$days" "$days" "$funds" 0 0 >"$WORK/data/money.txt"
start_game
key q
tap 4
sleep 1
key Return           # the first game-over screen
tap Return           # the second, after which the program ends
expect_exit 0

[ -f "$BOOK" ] || fail "no data/book.csv"
rows=$(($(wc -l <"$BOOK") - 1))
[ "$rows" = 4 ] || fail "the book holds $rows rows, expected 4"
ends=$(tail -n +2 "$BOOK" | cut -d, -f16 | tr '\n' ' ')
[ "$ends" = "abandon quit abandon gameover " ] || fail "the machines ended as: $ends"
# funds_after is field 13, money_in 10, money_out 12.
tail -n +2 "$BOOK" | head -n 3 | awk -F, -v start=30 '
  { expected = (NR == 1 ? start : previous) + $12 - $10
    if ($13 != expected) { print "row " NR ": funds " $13 ", expected " expected; bad = 1 }
    previous = $13 }
  END { exit bad }' || fail "the rows do not add up"
last=$(tail -n 1 "$BOOK" | cut -d, -f13)
wallet=$(tr -d '\r' <"$WORK/data/money.txt" | sed -n 2p)
[ "$last" = "$wallet" ] && [ "$wallet" = 30 ] || fail "the last row's funds $last differ from the wallet's $wallet"
# The companion reads the same book and sums it to the same money.
STATS="$(dirname "$PROGRAM")/zelvane-stats"
[ -x "$STATS" ] || fail "no zelvane-stats beside the program"
all=$("$STATS" --data "$WORK/data" book --csv | grep '^all,all,')
expected=$(tail -n +2 "$BOOK" | awk -F, '{ games += $6; i += $10; o += $12 } END { print "all,all," NR "," games }')
case "$all" in "$expected,"*) ;; *) fail "zelvane-stats book says $all, the rows say $expected" ;; esac
result=$(echo "$all" | cut -d, -f9)
sum=$(tail -n +2 "$BOOK" | awk -F, '{ r += ($12 - $10) * 1000 } END { print r }')
[ "$result" = "$sum" ] || fail "zelvane-stats book gives a result of $result yen, the rows $sum"
echo "PASS"
