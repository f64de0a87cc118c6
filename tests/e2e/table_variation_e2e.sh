#!/usr/bin/env bash
# The real client at a variation table of the real server: the first player at a new table deals the first game,
# so the server asks the guest to choose the variation; the guest taps AK47, every seat hears the choice, the guest
# looks at its cards and the jokers among them are revealed; the game plays out to its end.
# Usage: table_variation_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

mapfile -t SIT < <(sit_at VariationList)
start_client player "$WORK/player" "${SIT[@]}" "watch VariationCaptionText"
wait_message player new_players_connected 40
wait_message player select_variations 40
step player "tap VariationAK47"
wait_message player set_variations 20
wait_match player "text VariationCaptionText .*AK47.*" 10
step player "tap ViewCardButton"
wait_message player view_cards 40
wait_message player view_cards_var 10
step player "tap PackButton"
wait_message player game_finished 60
finish_client player
echo "PASS"
