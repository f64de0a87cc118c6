#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a guest sits in the lobby when the same account signs in
# again elsewhere (here a bare login request, made at a known moment, standing in for the other device). The
# lobby's next request carries the replaced session token: the server refuses it and changes nothing, and the
# client goes back to the login scene with the session toast and forgets the token. Signing in again works.
# Usage: session_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

ENDED="toast Your session has ended. Please log in again."
KICKED="toast Sorry! You've been kicked out.As you've logged in from another device"

start_client first "$WORK/first" "${GUEST_SIGN_IN[@]}" "watch ProfileChipsText"
wait_line first "done watch ProfileChipsText" 40
wait_line first "text ProfileChipsText 5,00,00,000" 5
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
FIRST_TOKEN=$(setting first SessionToken)
[[ "$FIRST_TOKEN" =~ ^[0-9a-f]{64}$ ]] || fail "the client did not keep a session token: '$FIRST_TOKEN'"
# Just after a multi-login check has confirmed this device: the next one is five seconds away.
wait_line first "session canDeviceCheck true" 20

DEVICE=$(cat "$WORK/first/device-id")
LOGIN=$(api onUserLogin "{\"playerId\":\"$DEVICE\",\"type\":\"$DEVICE\",\"type_facebook\":\"false\",\"deviceType\":\"Android/\",\"notificationID\":\"0\",\"name\":\"$DEVICE\",\"deviceId\":\"$DEVICE\"}")
NEW_TOKEN=$(printf '%s' "$LOGIN" | python3 -c 'import json, sys; print(json.load(sys.stdin)["response"]["sessionToken"])') ||
  fail "the other login failed: $LOGIN"
[ "$NEW_TOKEN" != "$FIRST_TOKEN" ] || fail "the other login got the same token"
step first "tap BonusButton"

wait_line first "$ENDED" 10
WAIT_FROM=$(line_number first "$ENDED") wait_line first "scene LoginScene" 5
grep -qxF "$KICKED" "$WORK/first.log" && fail "the multi-login check came first; the refusal was not seen"
grep -q 'dailyReward: refused, not the account' "$WORK/server.log" || fail "the server did not refuse the old token"
[ "$(server_balance "$PLAYER")" = "50000000 5" ] || fail "the refused claim changed the balance: $(server_balance "$PLAYER")"
[ -z "$(setting first SessionToken)" ] || fail "the client kept the refused token"
[ "$(grep -c '^text ProfileChipsText ' "$WORK/first.log")" = 1 ] || fail "the refused claim changed the chips label"

# Signing in again on the first device starts a new session that the server accepts.
step first "tap GuestButton" "scene MainMenuScene" "watch ProfileChipsText" "tap BonusButton"
wait_line first "done tap BonusButton" 20
wait_line first "text ProfileChipsText 5,10,00,000" 10
[ "$(server_balance "$PLAYER")" = "51000000 6" ] || fail "the new session's claim: $(server_balance "$PLAYER")"
SECOND_TOKEN=$(setting first SessionToken)
[[ "$SECOND_TOKEN" =~ ^[0-9a-f]{64}$ && "$SECOND_TOKEN" != "$FIRST_TOKEN" && "$SECOND_TOKEN" != "$NEW_TOKEN" ]] ||
  fail "the new login's token was not kept"
finish_client first
echo "PASS"
