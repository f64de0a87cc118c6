#!/usr/bin/env bash
# A cluster on 127.0.0.1: one database (a private PostgreSQL cluster, or with ENGINE=sqlite one SQLite file), two API
# processes behind HAProxy and two table processes that take two tables each. Real clients log in through the
# balancer and play whole games, one at a table of each table process (the first table fills up with bots, so the
# next goes to the other process); another account logs in, spins the slots and claims its daily bonus, each request
# on whichever API process the balancer picks, the operator's block of it refuses it on both, and a package it buys
# and reports to both is credited once. The balancer names each client in a PROXY header. Then the table
# process of a running game is killed with SIGKILL: the other one refunds every stake that game held exactly once,
# the player's next login and "findTable" seat them on the live process where they play on, a restart of the killed
# process refunds nothing more, and the chips in the database are those of the start plus only what the house gave
# or took (bonus, slots, the purchase, bot top-ups). Last, the outside npm client logs in through the balancer and
# is dealt into a game.
# Usage: cluster_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
. "$(dirname "$0")/cluster.sh"
TABLE_SETTINGS=("${TABLE_SETTINGS[@]/bot_fill_to = 3/bot_fill_to = 5}")
setup_work "$@"
if [ "${ENGINE:-postgres}" = postgres ]; then
  PG_CLUSTER="$(dirname "$0")/../support/pg_cluster.sh"
  DATABASE_URL=$("$PG_CLUSTER" start "$WORK/pg" 2> "$WORK/pg.log") || fail "no PostgreSQL: $(cat "$WORK/pg.log")"
  stop_database() { "$PG_CLUSTER" stop "$WORK/pg" > /dev/null 2>&1; }
fi
configure_cluster() { for f in "$WORK"/server/tables-*.conf; do set_key "$f" cluster capacity 2; done; }
start_cluster

# Chips held by accounts and escrow, with the ledger's last line, in one statement (one snapshot).
chips_now() {
  sql "SELECT (SELECT SUM(chips) FROM accounts) + (SELECT COALESCE(SUM(chips), 0) FROM open_pots), (SELECT COALESCE(MAX(id), 0) FROM ledger)"
}
table_of() { sql "SELECT s.tbid || ' ' || s.process_id FROM table_seats s JOIN accounts a ON a.player_id = s.player_id WHERE a.uid = '$1'"; }
wait_seated() {  # uid seconds
  for _ in $(seq 1 $(($2 * 5))); do [ -n "$(table_of "$1")" ] && return 0; sleep 0.2; done
  fail "$1 was not seated within $2 s"
}
# The Nth account made, over both API processes' logs in time order.
new_account() { sort "$WORK"/api-*.log | sed -n 's/.*onUserLogin: new account //p' | sed -n "${1}p"; }

# A guest of the lobby API, through the balancer.
login() {  # device
  api onUserLogin "{\"playerId\":\"$1\",\"type\":\"$1\",\"type_facebook\":\"false\",\"deviceType\":\"Android\",\"notificationID\":\"1\",\"name\":\"$1\",\"deviceId\":\"$1\"}"
}
field() { python3 -c "import json, sys; print(json.load(sys.stdin)['response']['$1'])"; }

# Every account that plays logs in before the count starts.
start_autoplay p1 "$WORK/p1" 2
for _ in $(seq 1 100); do [ "$(sql "SELECT COUNT(*) FROM open_tables WHERE players = 5")" = 1 ] && break; sleep 0.2; done
[ "$(sql "SELECT COUNT(*) FROM open_tables WHERE players = 5")" = 1 ] || fail "the first table did not fill up with bots"
P1=$(new_account 1)
start_autoplay p2 "$WORK/p2" 30
for _ in $(seq 1 100); do [ "$(new_account 2)" ] && break; sleep 0.2; done
P2=$(new_account 2)
[ -n "$P1" ] && [ -n "$P2" ] || fail "the API processes did not name the players' accounts"
wait_seated "$P1" 30
wait_seated "$P2" 30
answer=$(login spinner) || fail "spinner login"
spinner=$(printf '%s' "$answer" | field playerId) token=$(printf '%s' "$answer" | field sessionToken)
read -r start_chips start_line < <(chips_now | tr '|' ' ')

# Both table processes play: p1 plays its games to the end at one, p2 plays on at the other.
process1=$(table_of "$P1" | cut -d' ' -f2) process2=$(table_of "$P2" | cut -d' ' -f2)
[ "$process1" != "$process2" ] || fail "both players sit on $process1"
wait_exit p1 150 0
[ "$(messages p1 game_finished)" -ge 2 ] || fail "p1 finished only $(messages p1 game_finished) games on $process1"

# The house's side, through either API process: spins and the daily bonus of a session made on one of them.
for _ in 1 2 3; do
  api getSlots "{\"playerId\":\"$spinner\",\"amount\":\"1000000\",\"sessionToken\":\"$token\"}" | grep -q '"status":"\(success\|lose\)"' ||
    fail "a spin through the balancer failed"
done
api dailyReward "{\"playerId\":\"$spinner\",\"sessionToken\":\"$token\"}" | grep -q '"status":"success"' ||
  fail "the daily bonus through the balancer failed"
# The operator's block reaches both API processes (each request reads the account): two requests, one on each.
"$SERVER" --config "$WORK/server/server.conf" block "$spinner" > /dev/null || fail "block"
for _ in 1 2; do
  api dailyReward "{\"playerId\":\"$spinner\",\"sessionToken\":\"$token\"}" | grep -q '"popupMessageTitle":"block"' ||
    fail "an API process served a blocked account"
done
"$SERVER" --config "$WORK/server/server.conf" unblock "$spinner" > /dev/null || fail "unblock"
# A package bought from the provider stand-in of one API process and reported through the balancer twice (so to both
# API processes): one credit.
order=$(curl -sf --cacert "$WORK/server/ca.crt" --data 'product_id=com.orvantile.pack1' "https://127.0.0.1:$PORT/pay/orders") ||
  fail "no order from the provider through the balancer"
receipt=$(python3 -c 'import json,sys; o=json.loads(sys.argv[1]); print(json.dumps({"Store":"SimulatedStore","TransactionID":o["orderId"],"Payload":o["receipt"]}))' "$order")
sealed=$(printf '{"playerId":"%s","package_name":"com.orvantile.pack1","amount":"Rs 10","sessionToken":"%s"}' "$spinner" "$token" |
  openssl enc -aes-256-cbc -K "$(hex "$(conf aes_key)")" -iv "$(hex "$(conf aes_iv)")" -base64 -A)
chips_before=$(sql "SELECT chips FROM accounts WHERE player_id = '$spinner'")
for _ in 1 2; do
  curl -sf --cacert "$WORK/server/ca.crt" --data-urlencode "playerData=$sealed" --data-urlencode "order_id=$receipt" \
    "https://127.0.0.1:$PORT/purchase_chips" > /dev/null || fail "the purchase report was not answered"
done
[ "$(sql "SELECT chips FROM accounts WHERE player_id = '$spinner'")" = $((chips_before + 1000000)) ] ||
  fail "a receipt reported to both API processes credited $(sql "SELECT chips FROM accounts WHERE player_id = '$spinner'") from $chips_before"
[ "$(sql "SELECT COUNT(*) FROM purchases")" = 1 ] || fail "the order was stored $(sql "SELECT COUNT(*) FROM purchases") times"

# Mid-game on p2's table process: SIGKILL, and what it held in escrow at that moment.
wait_message p2 start_game 60 "$(($(messages p2 start_game) + 1))"
kill -9 "${PIDS[$process2]}"
wait "${PIDS[$process2]}" 2> /dev/null
read -r held entries < <(sql "SELECT COALESCE(SUM(chips), 0), COUNT(*) FROM open_pots WHERE process_id = '$process2'" | tr '|' ' ')
[ "$entries" -ge 1 ] || fail "the killed process held no stake of a running game"
for _ in $(seq 1 100); do
  [ "$(sql "SELECT COUNT(*) FROM open_pots WHERE process_id = '$process2'")" = 0 ] && break
  sleep 0.2
done
[ "$(sql "SELECT COUNT(*) FROM open_pots WHERE process_id = '$process2'")" = 0 ] || fail "the lost stakes were not refunded"
refunds=$(sql "SELECT COUNT(*) || ' ' || COALESCE(SUM(chips_delta), 0) FROM ledger WHERE reason LIKE 'refund %' AND id > $start_line")
[ "$refunds" = "$entries $held" ] || fail "refunded $refunds (entries, chips), the escrow held $entries $held"
[ "$(cat "$WORK"/*.log | grep -c 'refunded .* stake(s) of a lost table process')" = 1 ] || fail "not one claim refunded"

# p2 comes back (same device): the held seat of the dead process is not handed out, findTable seats it on the
# live one, where it plays a whole game.
kill "${CLIENT_PIDS[p2]}"
wait "${CLIENT_PIDS[p2]}" 2> /dev/null
WAIT_FROM=$(($(last_line p2) + 1))
start_autoplay p2 "$WORK/p2" 1
WAIT_FROM=1
for _ in $(seq 1 150); do
  [ "$(table_of "$P2" | cut -d' ' -f2)" = "$process1" ] && break
  sleep 0.2
done
[ "$(table_of "$P2" | cut -d' ' -f2)" = "$process1" ] || fail "p2 was not seated again on $process1"
wait_exit p2 150 0
[ "$(messages p2 game_finished)" -ge 1 ] || fail "p2 finished no game after the take-over"

# The killed process starts again under its name: it registers anew and has nothing left to give back.
start_process "$process2"
wait_port "$(sed -n 's/^first_port = //p' "$WORK/server/$process2.conf")" "$process2 again"
for _ in $(seq 1 50); do [ "$(sql "SELECT COUNT(*) FROM table_processes WHERE id = '$process2'")" = 1 ] && break; sleep 0.2; done
[ "$(sql "SELECT COUNT(*) FROM table_processes")" = 2 ] || fail "the restarted process did not register"
grep -q 'stake(s) of interrupted games' "$WORK/$process2.log" && fail "the restarted process refunded again"

# Chips: the start plus what the house gave or took; games and refunds only move chips between players and escrow.
read -r end_chips end_line < <(chips_now | tr '|' ' ')
house=$(sql "SELECT COALESCE(SUM(chips_delta), 0) FROM ledger WHERE id > $start_line AND id <= $end_line AND reason NOT LIKE 'game %' AND reason NOT LIKE 'refund %'")
[ "$end_chips" = "$((start_chips + house))" ] || fail "chips $end_chips, expected $start_chips + $house from the house"
[ "$(sql "SELECT COUNT(*) FROM ledger WHERE id > $start_line AND reason NOT LIKE 'game %' AND reason NOT LIKE 'refund %'")" -ge 4 ] ||
  fail "the spins and the bonus left no ledger lines"

# The outside npm client (socket.io-client) logs in through the balancer and is dealt into a game on a live process.
modules=${NODE_MODULES:-$(dirname "$0")/../interop/node_modules}
[ -d "$modules/socket.io-client" ] || fail "the npm client needs tests/interop/node_modules (scripts/install-deps.sh)"
NODE_PATH=$modules node "$(dirname "$0")/cluster_client.js" "$PORT" "$WORK/server/ca.crt" "$(conf aes_key)" \
  "$(conf aes_iv)" npm-guest > "$WORK/npm.log" 2>&1 || fail "npm client: $(tail -n 1 "$WORK/npm.log")"
grep -q '^PASS$' "$WORK/npm.log" || fail "the npm client was not dealt into a game"
echo "PASS"
