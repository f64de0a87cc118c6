#!/usr/bin/env bash
# The real client keeps its seat when the table connection is cut: a relay in front of the real table server cuts
# the guest's connection in the middle of a game; the client connects again by itself, sends "play" again and gets
# the whole table back (the server held the seat), and the game goes on to its end without the guest being booted;
# no notice of the lost connection stays over the table.
# Usage: table_reconnect_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_relay
start_server
wait_relay

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}" "watch ReconnectMessage"
wait_message player new_players_connected 40
wait_message player start_game 40
[ "$(grep -c '^accepted ' "$WORK/relay.out")" -ge 1 ] || fail "the table connection did not go through the relay"

WAIT_FROM=$(last_line player)
cut_tables
wait_message player get_table_info 30
wait_message player new_players_connected 10
[ "$(grep -c '^accepted ' "$WORK/relay.out")" -ge 2 ] || fail "the client did not connect again"
# A notice of the lost connection, if the connection watch saw the cut, goes once the table is back.
step player "wait 1"
wait_line player "done wait 1" 5
[ "$(grep -E '^(text|gone) ReconnectMessage' "$WORK/player.log" | tail -n 1 | cut -d' ' -f1)" != text ] \
  || fail "the notice stayed over the table connected again"
# Back in the game: the guest packs on its turn and the game ends as usual.
step player "tap PackButton"
wait_message player game_finished 60
grep -q '^dialog Booted Out' "$WORK/player.log" && fail "the guest was booted out"
[ "$(grep '^scene ' "$WORK/player.log" | tail -n 1)" = "scene TableScene" ] || fail "the cut left the table"
finish_client player
echo "PASS"
