#!/usr/bin/env bash
# The real client switches tables on the real server: a guest at a limit table taps Switch, the server seats it at
# another table of the same kind and boot, the client shows that table (its seats cleared and filled anew) and the
# guest plays there; then the guest leaves for the lobby, and no table holds the guest any more.
# Usage: table_switch_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server
tables() { "$SERVER" --config "$WORK/server/server.conf" tables; }
# The tables the registry lists with players, as "tbid players".
seated_tables() { tables | awk 'NF >= 5 && $NF ~ /^[0-9]+$/ && $NF > 0 { print $1, $NF }'; }

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}"
wait_message player new_players_connected 40
sleep 3  # the registry follows the tables every few seconds
first=$(seated_tables | cut -d' ' -f1)
[ "$(echo "$first" | grep -c .)" = 1 ] || fail "not exactly one table holds the guest: $(tables)"

WAIT_FROM=$(last_line player)
step player "tap SwitchButton"
wait_message player leave_table 20
wait_message player get_table_info 20
wait_message player new_players_connected 20
wait_message player start_game 40
sleep 3
# Bots sit only where a person sits, so another table with players is the guest's.
seated_tables | cut -d' ' -f1 | grep -qvx "$first" || fail "still at the first table: $(tables)"
[ "$(grep -c '^scene ' "$WORK/player.log")" = "$(grep -c '^scene ' <(head -n "$WAIT_FROM" "$WORK/player.log"))" ] ||
  fail "the switch changed the scene"

step player "tap LeaveButton" "tap LeaveConfirmButton" "scene MainMenuScene"
wait_line player "done scene MainMenuScene" 30
finish_client player
echo "PASS"
