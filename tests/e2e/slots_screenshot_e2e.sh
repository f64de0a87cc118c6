#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a screenshot of the slots asked for on the command line
# signs in as a guest and opens the slots from the lobby, so the picture shows the player's balance from the server.
# Usage: slots_screenshot_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

echo "watch SlotsChipsText" > "$WORK/steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/client" --scene SlotsScene \
  --screenshot "$WORK/slots.png" --at 4 --script "$WORK/steps" > "$WORK/client.log" 2> "$WORK/client.err.log" \
  || fail "the client failed"
scenes=$(grep '^scene ' "$WORK/client.log" | tr '\n' ' ')
[ "$scenes" = "scene LoginScene scene MainMenuScene scene SlotsScene " ] || fail "not through the login and lobby: $scenes"
grep -qx "text SlotsChipsText 5,00,00,000" "$WORK/client.log" || fail "the slots do not show the balance"
[ "$(head -c 8 "$WORK/slots.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "PASS"
