#!/usr/bin/env bash
# The real client at a table of the real server on 127.0.0.1: the server stopped under the running table brings up
# the "no internet" notice and the weakest signal; started again, the signal comes back, the table connects again by
# itself and the player ends at a table or in the lobby without the notice. The table offline is kept as a picture.
# Usage: table_connectivity_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}" "watch ReconnectMessage" "watch NetworkSignal"
wait_message player new_players_connected 40
wait_line player "image NetworkSignal signal-4" 12
grep -q '^text ReconnectMessage' "$WORK/player.log" && fail "a notice while the server was up"

WAIT_FROM=$(last_line player)
stop_server
wait_match player "text ReconnectMessage (Please connect to Internet!|Connection failed from Server!)" 12
wait_line player "image NetworkSignal signal-1" 8
restart_server
WAIT_FROM=$(last_line player)
wait_line player "image NetworkSignal signal-4" 12
# Back online at the table the client connects again by itself. When the restarted server no longer holds the seat,
# it is sent to the lobby, where a notice raised before the next probe waits for the player's Reconnect.
step player "wait 1"
wait_line player "done wait 1" 5
if [ "$(grep -E '^(text|gone) ReconnectMessage' "$WORK/player.log" | tail -n 1 | cut -d' ' -f1)" = text ]; then
  [ "$(grep '^scene ' "$WORK/player.log" | tail -n 1)" = "scene MainMenuScene" ] || fail "the notice stayed at the table"
  # The refusal's dialog is closed first, as a player would.
  grep -q '^dialog Oh Snap! | This table was not given to you' "$WORK/player.log" && step player "tap DialogButton0"
  step player "tap ReconnectButton"
  wait_line player "done tap ReconnectButton" 10
fi
wait_match player "scene (TableScene|MainMenuScene)" 20
WAIT_FROM=$(last_line player)
step player "wait 3"
wait_line player "done wait 3" 6
[ "$(tail -n "+$WAIT_FROM" "$WORK/player.log" | grep -c '^text ReconnectMessage')" = 0 ] \
  || fail "the notice came back with the server up"
finish_client player

# The table's picture while the server is down (stopped a few seconds into the run).
shot_while_offline TableScene "$WORK/player" "$WORK/table-offline.png" 9 16
echo "PASS"
