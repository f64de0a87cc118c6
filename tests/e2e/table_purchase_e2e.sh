#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a guest alone at a limit table (no bots, so no game moves
# the balance) opens the store from the table, buys a chip package through the payment provider stand-in, and the
# seat's balance on screen is the one the server's database holds.
# Usage: table_purchase_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
TABLE_SETTINGS=("${TABLE_SETTINGS[@]/bot_fill_to = 3/bot_fill_to = 1}")
start_server

# A balance as a seat shows it: three significant digits in crores, lakhs or thousands.
seat_text() {
  python3 -c 'import sys
n = int(sys.argv[1]); keep = 10 ** max(len(str(n)) - 3, 0); n = n // keep * keep
for limit, unit, form in ((10**8, 10**7, "%.1fCr"), (10**7, 10**7, "%.2fCr"), (10**6, 10**5, "%.1fL"),
                          (10**5, 10**5, "%.2fL"), (10**3, 10**3, "%.1fK")):
    if n >= limit: print(form % (n / unit)); break
else: print(n)' "$1"
}
# The seat label and the session balance the client last reported since line WAIT_FROM.
last_seat_text() { tail -n "+${WAIT_FROM:-1}" "$WORK/player.log" | sed -n 's/^text ChipsText2 //p' | tail -n 1; }
last_session_chips() { tail -n "+${WAIT_FROM:-1}" "$WORK/player.log" | sed -n 's/^session localPlayerChips //p' | tail -n 1; }

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}" "watch ChipsText2"
wait_message player new_players_connected 40
id=$(account_of 1)
[ -n "$id" ] || fail "the server did not name the new account"
read -r before _ <<< "$(server_balance "$id")"
wait_match player "text ChipsText2 .+" 10
[ "$(last_seat_text)" = "$(seat_text "$before")" ] ||
  fail "the seat shows $(last_seat_text) before the purchase, the server holds $before"

WAIT_FROM=$(last_line player)
step player "tap StoreButton" "tap PackageSlot2"
wait_line player "dialog Confirm Purchase | 60,00,000 chips\nfor Rs 49 | Buy | Cancel" 30
step player "tap DialogButton0"
wait_line player "session localPlayerChips $((before + 6000000))" 30
read -r after _ <<< "$(server_balance "$id")"
[ "$after" = $((before + 6000000)) ] || fail "the database holds $after chips after buying 6000000 on $before"
wait_line player "text ChipsText2 $(seat_text "$after")" 5
[ "$(last_session_chips)" = "$after" ] || fail "the client holds $(last_session_chips) chips, the server $after"
[ "$(last_seat_text)" = "$(seat_text "$after")" ] || fail "the seat shows $(last_seat_text), the server holds $after"
finish_client player
echo "PASS"
