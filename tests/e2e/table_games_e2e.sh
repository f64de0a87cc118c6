#!/usr/bin/env bash
# The real client's autoplay against the real server and its bots on 127.0.0.1: a guest sits at a limit table and
# plays three whole games through the UI, then leaves and the client exits 0. Every game is dealt, takes turns and
# ends with a winner; the chips the client shows at the end are the ones the server's database holds.
# Usage: table_games_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

start_autoplay player "$WORK/player" 3
wait_exit player 280 0
for kind in get_table_info new_players_connected start_game user_turn user_winner game_finished; do
  [ "$(messages player "$kind")" -ge 1 ] || fail "no $kind handled"
done
[ "$(messages player game_finished)" -ge 3 ] || fail "only $(messages player game_finished) games finished"
# Each game ended with a show, a side show's loser or packs: at least one of them was the player's own answer.
[ $(($(messages player user_show) + $(messages player side_show_winner) + $(messages player pack))) -ge 3 ] ||
  fail "games ended without a show, side show or pack"
[ "$(grep '^scene ' "$WORK/player.log" | tail -n 1)" = "scene MainMenuScene" ] || fail "the player did not return to the lobby"
id=$(account_of 1)
shown=$(sed -n 's/^session localPlayerChips //p' "$WORK/player.log" | tail -n 1)
[ -n "$id" ] || fail "the server did not name the new account"
[ "$(server_balance "$id" | cut -d' ' -f1)" = "$shown" ] || fail "client shows $shown chips, the server holds $(server_balance "$id")"
echo "PASS"
