#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: joining a private table with a code that no table has
# shows the server's refusal as a toast and keeps the player in a usable lobby.
# Usage: private_code_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

start_client player "$WORK/player" "${GUEST_SIGN_IN[@]}" "tap TabPrivateList" "tap PrivateCodeInput" "type ZZ9ZZ9" \
  "tap JoinPrivateButton"
wait_line player "done tap JoinPrivateButton" 40
wait_line player "toast No private table has this code, or it is full." 10
# Still in the lobby, and not covered: the player can go on tapping its buttons.
step player "tap TabLimitList"
wait_line player "done tap TabLimitList" 10
[ "$(grep '^scene ' "$WORK/player.log" | tail -n 1)" = "scene MainMenuScene" ] || fail "the refusal left the lobby"
grep -q '^dialog ' "$WORK/player.log" && fail "the refusal opened a dialog: $(grep '^dialog ' "$WORK/player.log")"
finish_client player
echo "PASS"
