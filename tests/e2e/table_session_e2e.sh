#!/usr/bin/env bash
# The real client at a table of the real server when the same account signs in again elsewhere (a bare login
# request standing in for the other device): the server ends the first device's table session, the client goes
# back to the login scene with the session toast, and the first device's token can no longer spend.
# Usage: table_session_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

ENDED="toast Your session has ended. Please log in again."

mapfile -t SIT < <(sit_at LimitList)
start_client first "$WORK/first" "${SIT[@]}"
wait_message first new_players_connected 40
OLD_TOKEN=$(setting first SessionToken)
[[ "$OLD_TOKEN" =~ ^[0-9a-f]{64}$ ]] || fail "the client keeps no session token: '$OLD_TOKEN'"
DEVICE=$(cat "$WORK/first/device-id")
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
[ -n "$PLAYER" ] || fail "no account for the guest"

WAIT_FROM=$(last_line first)
LOGIN=$(api onUserLogin "{\"playerId\":\"$DEVICE\",\"type\":\"$DEVICE\",\"type_facebook\":\"false\",\"deviceType\":\"Android/\",\"notificationID\":\"0\",\"name\":\"$DEVICE\",\"deviceId\":\"$DEVICE\"}")
PLAYER_ID=$(printf '%s' "$LOGIN" | python3 -c 'import json, sys; print(json.load(sys.stdin)["response"]["playerId"])') ||
  fail "the other login failed: $LOGIN"

wait_line first "$ENDED" 15
WAIT_FROM=$(line_number first "$ENDED") wait_line first "scene LoginScene" 10
[ -z "$(setting first SessionToken)" ] || fail "the client kept the replaced token"

# The first device's token spends nothing any more.
BEFORE=$(server_balance "$PLAYER")
SPIN=$(api getSlots "{\"playerId\":\"$PLAYER_ID\",\"amount\":\"1000000\",\"sessionToken\":\"$OLD_TOKEN\"}")
printf '%s' "$SPIN" | grep -q '"Session Expired"' || fail "a spin with the replaced token was not refused: $SPIN"
[ "$(server_balance "$PLAYER")" = "$BEFORE" ] || fail "the refused spin changed the balance: $BEFORE -> $(server_balance "$PLAYER")"
finish_client first
echo "PASS"
