#!/usr/bin/env bash
# The real client at a table of the real server when maintenance starts: the running game is played out, a switch
# asked for meanwhile is refused with the server's reason as a toast (the player keeps the seat, the table stays
# usable), and once the game ends the table sends the player to the loading scene.
# Usage: table_maintenance_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}"
wait_message player start_game 40
"$SERVER" --config "$WORK/server/server.conf" maintenance on --seconds 600 > /dev/null || fail "maintenance on"
for _ in $(seq 1 50); do grep -q 'tables: maintenance on' "$WORK/server.log" && break; sleep 0.1; done
grep -q 'tables: maintenance on' "$WORK/server.log" || fail "the tables did not see the maintenance"

WAIT_FROM=$(last_line player)
step player "tap PackButton" "tap SwitchButton"
wait_line player "toast The tables are closing for maintenance." 40
[ "$(messages player leave_table)" = 0 ] || fail "the refused switch took the player off the table"
[ "$(messages player get_table_info)" = 0 ] || fail "the refused switch seated the player elsewhere"
# The game is played out, then everyone is sent away.
wait_message player game_finished 60
wait_message player leave_table 20
wait_line player "scene LoadingScene" 20
finish_client player
echo "PASS"
