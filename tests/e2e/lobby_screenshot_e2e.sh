#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a screenshot of the lobby asked for on the command line
# signs in as a guest first, so the picture shows the player's balance from the server.
# Usage: lobby_screenshot_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

echo "watch ProfileChipsText" > "$WORK/steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/client" --scene MainMenuScene \
  --screenshot "$WORK/lobby.png" --at 4 --script "$WORK/steps" > "$WORK/client.log" 2> "$WORK/client.err.log" \
  || fail "the client failed"
scenes=$(grep '^scene ' "$WORK/client.log" | tr '\n' ' ')
[ "$scenes" = "scene LoginScene scene MainMenuScene " ] || fail "not through the guest login to the lobby: $scenes"
grep -qx "text ProfileChipsText 5,00,00,000" "$WORK/client.log" || fail "the lobby does not show the balance"
[ "$(head -c 8 "$WORK/lobby.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "PASS"
