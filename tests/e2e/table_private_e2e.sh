#!/usr/bin/env bash
# Two real clients at a private table of the real server: the first creates it and reads its code at the table, the
# second joins by that code from the lobby; both sit at the same table (no bots at private tables) and play a game.
# Usage: table_private_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

start_client host "$WORK/host" "${GUEST_SIGN_IN[@]}" "tap TabPrivateList" "tap PrivateListSlot0" "tap CreatePrivateButton" \
  "scene TableScene" "watch PrivateCodeText"
wait_message host get_table_info 40
wait_match host "text PrivateCodeText .*[A-Z2-9]{6}.*" 20
CODE=$(sed -n 's/^text PrivateCodeText .*\([A-Z2-9]\{6\}\).*/\1/p' "$WORK/host.log" | tail -n 1)
[ -n "$CODE" ] || fail "no private table code shown"

start_client guest "$WORK/guest" "${GUEST_SIGN_IN[@]}" "tap TabPrivateList" "tap PrivateCodeInput" "type $CODE" \
  "tap JoinPrivateButton" "scene TableScene"
wait_message guest new_players_connected 40
# The host hears the guest arrive, and the two of them play: a game is dealt to both.
wait_message host new_players_connected 20 2
wait_message host start_game 30
wait_message guest start_game 10
"$SERVER" --config "$WORK/server/server.conf" tables > "$WORK/tables.txt" || fail "cannot list the tables"
grep -q " $CODE *2\$" "$WORK/tables.txt" || fail "the private table $CODE does not hold two players: $(cat "$WORK/tables.txt")"
# Nobody acts: the turn runs out, the player on turn is packed and the other one wins.
wait_message host game_finished 60
wait_message guest game_finished 10
finish_client guest
finish_client host
echo "PASS"
