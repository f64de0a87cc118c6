#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: a screenshot of Andar Bahar asked for on the command line
# signs in as a guest and opens the table from the lobby; counted from the deal, the picture shows a round the
# server dealt, with the stakes the script placed through the buttons.
# Usage: andar_bahar_screenshot_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

printf '%s\n' "watch ABPlayerChipsText" "tap AndarPlusButton" "tap BaharPlusButton" > "$WORK/steps"
"$CLIENT" --config "$WORK/server/client.conf" --data-dir "$WORK/client" --scene AndarBaharScene \
  --screenshot "$WORK/andar_bahar.png" --on deal --at 1 --script "$WORK/steps" > "$WORK/client.log" \
  2> "$WORK/client.err.log" || fail "the client failed"
scenes=$(grep '^scene ' "$WORK/client.log" | tr '\n' ' ')
[ "$scenes" = "scene LoginScene scene MainMenuScene scene AndarBaharScene " ] || fail "not through the login and lobby: $scenes"
grep -qx "text ABPlayerChipsText 5,00,00,000" "$WORK/client.log" || fail "the table does not show the balance"
grep -qx "text ABPlayerChipsText 4,99,99,800" "$WORK/client.log" || fail "the stakes did not leave the balance"
grep -q "andarBaharRound: .* andar 100 bahar 100," "$WORK/server.log" || fail "the server dealt no such round"
[ "$(head -c 8 "$WORK/andar_bahar.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "PASS"
