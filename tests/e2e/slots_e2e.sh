#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the slots opened from the lobby. With the server's fixed
# slots seed the first spin wins and the second loses; then five automatic spins; then a spin the server refuses
# because the balance was taken down behind the client's back. After each the balance on screen and in the
# database agree.
# Usage: slots_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
configure_server() { printf '\n[slots]\nseed = 2\n' >> "$WORK/server/server.conf"; }
start_server

db_chips() { sqlite3 "$WORK/server/teenpatti.db" "SELECT chips FROM accounts WHERE player_id = '$1' OR uid = '$1'"; }
session_lines() { grep -c '^session localPlayerChips ' "$WORK/slots.log"; }
last_session() { grep '^session localPlayerChips ' "$WORK/slots.log" | tail -n 1 | cut -d' ' -f3; }
# Waits for the client's balance to change n times from now, comparing each with the database.
check_spins() {  # n seconds-per-spin
  local base
  base=$(session_lines)
  for k in $(seq 1 "$1"); do
    for _ in $(seq 1 $(($2 * 10))); do
      [ "$(session_lines)" -ge $((base + k)) ] && break
      sleep 0.1
    done
    [ "$(session_lines)" -ge $((base + k)) ] || fail "spin $k of $1 did not answer"
    [ "$(last_session)" = "$(db_chips "$PLAYER")" ] || fail "spin $k: client $(last_session), database $(db_chips "$PLAYER")"
  done
}

start_client slots "$WORK/slots" "${GUEST_SIGN_IN[@]}" "tap SlotsButton" "scene SlotsScene" "watch SlotsChipsText" \
  "watch WinnerText" "watch WinningTextPro"
wait_line slots "done watch WinningTextPro" 40
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
wait_line slots "text SlotsChipsText 5,00,00,000" 5

step slots "tap SpinButton"
check_spins 1 10
wait_match slots "text WinnerText You Won [0-9,]+" 15
wait_match slots "text WinningTextPro [A-Za-z ]+" 5
WON=$(last_session)
[ "$WON" -gt 50000000 ] || fail "the winning spin left $WON"

step slots "tap SpinButton"
check_spins 1 15
wait_line slots "text WinnerText Better luck next time!" 15
[ "$(last_session)" = $((WON - 1000000)) ] || fail "the loss took $((WON - $(last_session)))"

# Five automatic spins: the count goes from ten down to five, then AUTO.
step slots "watch SpinText" "tap SpinDecreaseButton" "tap SpinDecreaseButton" "tap SpinDecreaseButton" \
  "tap SpinDecreaseButton" "tap SpinDecreaseButton"
wait_line slots "text SpinText 5" 15
step slots "tap AutoSpinButton"
check_spins 5 15
wait_line slots "text SpinText 0" 5
# The series ends by itself: the controls come back and no sixth spin is asked for.
SPINS=$(session_lines)
step slots "wait 9" "tap SpinIncreaseButton"
wait_line slots "done tap SpinIncreaseButton" 30
[ "$(session_lines)" = "$SPINS" ] || fail "the automatic series went on past five"
AFTER_AUTO=$(last_session)
[ "$(db_chips "$PLAYER")" = "$AFTER_AUTO" ] || fail "after the automatic spins: database $(db_chips "$PLAYER")"

# Chips spent elsewhere: the server refuses the spin, the client shows its words and its balance.
"$SERVER" --config "$WORK/server/server.conf" grant "$PLAYER" $((500000 - AFTER_AUTO)) > /dev/null || fail "grant"
step slots "tap SpinButton"
wait_match slots "dialog [^|]* \| You do not have enough chips for this bet\. \| Close" 15
wait_line slots "text SlotsChipsText 5,00,000" 5
[ "$(last_session)" = 500000 ] || fail "the refusal left the client at $(last_session)"
[ "$(db_chips "$PLAYER")" = 500000 ] || fail "the refusal changed the database: $(db_chips "$PLAYER")"
step slots "tap DialogButton0" "tap SlotsBackButton" "scene MainMenuScene" "watch ProfileChipsText"
wait_line slots "text ProfileChipsText 5,00,000" 15
finish_client slots
echo "PASS"
