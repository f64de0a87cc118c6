#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: chip packages bought in the lobby through the payment
# provider stand-in. A purchase cancelled in the confirmation credits nothing; a bought package raises the balance
# on screen and in the database; the same receipt reported twice is credited once; a purchase whose report fails
# (the game server stopped, the provider still up) is credited exactly once after the next start.
# Usage: purchase_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

db_chips() { sqlite3 "$WORK/server/teenpatti.db" "SELECT chips FROM accounts WHERE player_id = '$1' OR uid = '$1'"; }
db_orders() { sqlite3 "$WORK/server/teenpatti.db" "SELECT count(*) FROM purchases"; }
# The AES key and IV of the client configuration as hex, for reports made by hand.

grep -q "$(sed -n "s/^hmac_key = '\(.*\)'$/\1/p" "$WORK/server/server.conf")" "$WORK/server/client.conf" &&
  fail "the client configuration holds the provider's signing key"
grep -q '^payment_url = ' "$WORK/server/client.conf" || fail "no payment provider in the client configuration"

WATCH=("watch ProfileChipsText")
SIGN_IN_AGAIN=("scene LoginScene" "tap GuestButton" "scene MainMenuScene")
start_client first "$WORK/first" "${GUEST_SIGN_IN[@]}" "${WATCH[@]}" "tap AddChipsButton" "tap PackageSlot2"
wait_line first "dialog Confirm Purchase | 60,00,000 chips\nfor Rs 49 | Buy | Cancel" 40
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
[ -n "$PLAYER" ] || fail "no account"
[ "$(db_chips "$PLAYER")" = 50000000 ] || fail "start balance in the database: $(db_chips "$PLAYER")"

# Cancelled: nothing reported, nothing credited.
step first "tap DialogButton1" "wait 1"
wait_line first "done wait 1" 10
[ "$(db_chips "$PLAYER")" = 50000000 ] || fail "a cancelled purchase changed the balance: $(db_chips "$PLAYER")"
[ "$(db_orders)" = 0 ] || fail "a cancelled purchase made an order"
grep -q 'purchase_chips' "$WORK/server.log" && fail "a cancelled purchase was reported"

# Bought: the balance on screen and in the database.
step first "tap PackageSlot2" "tap DialogButton0"
wait_line first "text ProfileChipsText 5,60,00,000" 20
[ "$(db_chips "$PLAYER")" = 56000000 ] || fail "balance in the database after the purchase: $(db_chips "$PLAYER")"
[ "$(db_orders)" = 1 ] || fail "orders after the purchase: $(db_orders)"
finish_client first

# The same receipt reported twice: one credit.
CA="$WORK/server/ca.crt"
API="https://127.0.0.1:$PORT"
ORDER=$(curl -sf --cacert "$CA" --data 'product_id=com.orvantile.pack1' "$API/pay/orders") || fail "no order from the provider"
RECEIPT=$(python3 -c 'import json,sys; o=json.loads(sys.argv[1]); print(json.dumps({"Store":"SimulatedStore","TransactionID":o["orderId"],"Payload":o["receipt"]}))' "$ORDER")
PLAYER_ID=$(sqlite3 "$WORK/server/teenpatti.db" "SELECT player_id FROM accounts WHERE player_id = '$PLAYER' OR uid = '$PLAYER'")
TOKEN=$(sqlite3 "$WORK/first/settings.db" "SELECT value FROM settings WHERE key = 'SessionToken'")
[ -n "$TOKEN" ] || fail "the client kept no session token"
SEALED=$(printf '{"playerId":"%s","package_name":"com.orvantile.pack1","amount":"Rs 10","sessionToken":"%s"}' \
  "$PLAYER_ID" "$TOKEN" |
  openssl enc -aes-256-cbc -K "$(hex "$(conf aes_key)")" -iv "$(hex "$(conf aes_iv)")" -base64 -A)
for _ in 1 2; do
  curl -sf --cacert "$CA" --data-urlencode "playerData=$SEALED" --data-urlencode "order_id=$RECEIPT" \
    "$API/purchase_chips" > /dev/null || fail "the report was not answered"
done
[ "$(db_chips "$PLAYER")" = 57000000 ] || fail "a receipt sent twice credited $(db_chips "$PLAYER")"
grep -q 'purchase_chips: repeated order, nothing credited' "$WORK/server.log" || fail "the repeat was not seen as one"

# A second server with the same configuration on other ports plays the payment provider, so that the game server
# can be stopped between the payment and its report.
mkdir -p "$WORK/provider"
PROVIDER_PORT=$(free_port_pair)
[ -n "$PROVIDER_PORT" ] || fail "no free port for the provider"
sed -e "s/^api_port = $PORT$/api_port = $PROVIDER_PORT/" -e "s/^first_port = $((PORT + 1))$/first_port = $((PROVIDER_PORT + 1))/" \
  -e "s|^database = .*|database = '$WORK/provider/provider.db'|" "$WORK/server/server.conf" > "$WORK/provider/server.conf"
cp "$WORK/server/server.crt" "$WORK/server/server.key" "$WORK/provider/"
"$SERVER" --config "$WORK/provider/server.conf" > "$WORK/provider.log" 2>&1 &
PROVIDER_PID=$!
CLIENT_PID="$CLIENT_PID $PROVIDER_PID"
sed -i "s|^payment_url = .*|payment_url = 'https://127.0.0.1:$PROVIDER_PORT/pay/'|" "$WORK/server/client.conf"
for _ in $(seq 1 100); do
  curl -sf --cacert "$CA" "https://127.0.0.1:$PROVIDER_PORT/pay/products" > /dev/null && break
  sleep 0.1
done

start_client second "$WORK/first" "${SIGN_IN_AGAIN[@]}" "${WATCH[@]}" "tap AddChipsButton" "wait 1"
wait_line second "done wait 1" 40
kill "$SERVER_PID" && wait "$SERVER_PID" 2> /dev/null
step second "tap PackageSlot2" "tap DialogButton0"
wait_line second "toast Oh Snap! Something went wrong :(" 20
finish_client second
[ "$(db_chips "$PLAYER")" = 57000000 ] || fail "credited while the server was down"

# The next start reports it: credited once, also when the app starts yet again.
"$SERVER" --config "$WORK/server/server.conf" >> "$WORK/server.log" 2>&1 &
SERVER_PID=$!
CLIENT_PID="$CLIENT_PID $SERVER_PID"
for _ in $(seq 1 100); do
  curl -sf --cacert "$CA" "$API/getVersion" > /dev/null && break
  sleep 0.1
done
start_client third "$WORK/first" "${SIGN_IN_AGAIN[@]}" "${WATCH[@]}"
wait_line third "text ProfileChipsText 6,30,00,000" 40
[ "$(db_chips "$PLAYER")" = 63000000 ] || fail "after the next start the database holds $(db_chips "$PLAYER")"
finish_client third
start_client fourth "$WORK/first" "${SIGN_IN_AGAIN[@]}" "${WATCH[@]}" "wait 3"
wait_line fourth "done wait 3" 40
finish_client fourth
[ "$(db_chips "$PLAYER")" = 63000000 ] || fail "credited again at a later start: $(db_chips "$PLAYER")"
[ "$(grep -c 'purchase_chips: repeated order' "$WORK/server.log")" = 1 ] || fail "the pending purchase was reported again"
echo "PASS"
