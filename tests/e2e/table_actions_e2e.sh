#!/usr/bin/env bash
# The real client against the real server and its steady bots on 127.0.0.1, acted out through the table's buttons
# (--script): at a limit table of three a guest looks and asks the previous player for a side show, which the bot
# accepts and whose loser packs; in the next game the guest forces a side show, paid with a credit (with the fixed
# deck one of them leaves two players, and the bot asks for the show); then the guest
# packs, sends a chat line longer than a table takes (the server refuses it, the client shows why and the table
# stays usable) and leaves for the lobby. What the client shows at the end is what the server's database holds.
# Usage: table_actions_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
. "$(dirname "$0")/table.sh"
setup_work "$@"
start_server

mapfile -t SIT < <(sit_at LimitList)
start_client player "$WORK/player" "${SIT[@]}"
wait_message player new_players_connected 40
wait_message player start_game 40

# Side show: a steady bot has always seen its cards before the guest's turn, and accepts.
step player "tap ViewCardButton" "tap ShowButton"
wait_message player side_show 40
wait_message player side_show_accept 20
wait_message player side_show_winner 20
wait_message player pack 20
wait_message player game_finished 60

# Force side show, paid with one of the guest's credits.
WAIT_FROM=$(last_line player)
step player "tap ViewCardButton" "tap ForceSideShowButton"
wait_message player force_side_show 40
wait_message player force_side_show_winner 20
wait_message player game_finished 60

# Pack, then a chat line over the length limit: refused to this player alone, with the reason as a toast.
WAIT_FROM=$(last_line player)
step player "tap PackButton"
wait_message player pack 40
LONG=$(printf 'x%.0s' $(seq 1 210))
step player "tap ChatButton" "tap ChatInput" "type $LONG" "tap ChatSendButton"
wait_line player "toast Your message is too long." 20
sleep 1
# The one send_message the player heard is the refusal; the table never said the line.
[ "$(messages player send_message)" = 1 ] || fail "the long chat line reached the table"
# Still at the table and usable: the chat window stays open for another try, and a preset line goes through.
step player "tap ChatLine0"
wait_message player send_message 20 2
wait_message player game_finished 60

# With the fixed deck the guest wins one of the side shows, and the last bot then asks for the show.
[ "$(WAIT_FROM=1 messages player user_show)" -ge 1 ] || fail "no game ended with a show"

step player "tap LeaveButton" "tap LeaveConfirmButton" "scene MainMenuScene"
wait_line player "done scene MainMenuScene" 30
id=$(account_of 1)
shown=$(sed -n 's/^session localPlayerChips //p' "$WORK/player.log" | tail -n 1)
finish_client player
[ -n "$id" ] || fail "the server did not name the new account"
read -r chips credits <<< "$(server_balance "$id")"
[ "$chips" = "$shown" ] || fail "the client shows $shown chips, the server holds $chips"
[ "$credits" = 4 ] || fail "the force side show did not cost one of the five credits: $credits left"
echo "PASS"
