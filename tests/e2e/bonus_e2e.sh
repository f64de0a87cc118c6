#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the daily bonus tapped in the lobby adds the server's
# amount to the balance. (A lobby still showing the bonus as ready after a claim elsewhere belongs to a session the
# newer login replaced: session_e2e.sh shows its refusal.)
# Usage: bonus_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
configure_server() {
  sed -i 's/^\[bonus\]$/[bonus]\ndaily_chips = 2500\ndaily_credits = 3/' "$WORK/server/server.conf"
}
start_server

WATCH=("watch ProfileChipsText" "watch ProfileForceSideshowText" "watch BonusButtonText")
start_client first "$WORK/first" "${GUEST_SIGN_IN[@]}" "${WATCH[@]}"
wait_line first "done watch ProfileForceSideshowText" 40
wait_line first "text ProfileChipsText 5,00,00,000" 5
wait_line first "text ProfileForceSideshowText 5" 5
wait_line first "text BonusButtonText Bonus" 5
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
[ "$(server_balance "$PLAYER")" = "50000000 5" ] || fail "start balance on the server: $(server_balance "$PLAYER")"

# The same phone once more (its device id, so the same guest account) claims the bonus.
mkdir -p "$WORK/second" && cp "$WORK/first/device-id" "$WORK/second/" || fail "copy the device id"
start_client second "$WORK/second" "${GUEST_SIGN_IN[@]}" "${WATCH[@]}" "tap BonusButton"
wait_line second "done tap BonusButton" 40
wait_line second "session localPlayerChips 50002500" 10
wait_line second "text ProfileChipsText 5,00,02,500" 5
wait_line second "text ProfileForceSideshowText 8" 5
# The button counts the cool-down down from four hours, and the reminder is booked.
wait_match second "text BonusButtonText 0(4h:00m:00|3h:59m:5[0-9])s" 5
wait_line second "toast Oh Great! We will notify you once your bonus is ready." 10
[ "$(server_balance "$PLAYER")" = "50002500 8" ] || fail "balance on the server after the claim: $(server_balance "$PLAYER")"
# Collected, the chips fly to the balance and the popup closes by itself: the lobby below takes taps again.
step second "watch RewardText" "tap CollectButton"
wait_line second "done tap CollectButton" 10
wait_line second "gone RewardText" 5
step second "tap SlotsButton"
wait_line second "done tap SlotsButton" 10
finish_client second

grep -c 'onUserLogin: new account' "$WORK/server.log" | grep -qx 1 || fail "the second client made another account"
finish_client first
echo "PASS"
