#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the server stopped under a running lobby brings up the
# "no internet" notice and the weakest signal; started again, the signal comes back and the notice's Reconnect
# signs in again into a lobby without the notice. A client started while the server is down keeps asking, says
# so on the loading screen and goes on by itself once the server is up. The lobby offline is kept as a picture.
# Usage: connectivity_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

WATCH=("watch ReconnectMessage" "watch NetworkSignal" "watch ProfileChipsText")
start_client lobby "$WORK/lobby" "${GUEST_SIGN_IN[@]}" "${WATCH[@]}"
wait_line lobby "text ProfileChipsText 5,00,00,000" 40
wait_line lobby "image NetworkSignal signal-4" 10
grep -q '^text ReconnectMessage' "$WORK/lobby.log" && fail "a notice while the server was up"

WAIT_FROM=$(wc -l < "$WORK/lobby.log")
stop_server
wait_line lobby "text ReconnectMessage Please connect to Internet!" 12
# The next probe (every 5 seconds) finds no answer either.
wait_line lobby "image NetworkSignal signal-1" 8
# Offline, the notice's button cannot be used.
step lobby "wait 1"
wait_line lobby "done wait 1" 5
restart_server
WAIT_FROM=$(wc -l < "$WORK/lobby.log")
wait_line lobby "image NetworkSignal signal-4" 12
step lobby "tap ReconnectButton"
wait_line lobby "done tap ReconnectButton" 10
wait_line lobby "gone ReconnectMessage" 5
wait_line lobby "scene MainMenuScene" 15
step lobby "wait 2"
wait_line lobby "done wait 2" 5
[ "$(tail -n "+$WAIT_FROM" "$WORK/lobby.log" | grep -c '^text ReconnectMessage Please')" = 0 ] \
  || fail "the notice came back with the server up"
finish_client lobby

# The lobby's picture while the server is down (stopped a few seconds into the run).
shot_while_offline MainMenuScene "$WORK/lobby" "$WORK/lobby-offline.png" 6 14

unset WAIT_FROM
# Started with the server down: the loading screen says the connection is missing, then goes on by itself.
start_client cold "$WORK/cold" "watch LoadingText"
wait_line cold "text LoadingText Please connect to internet!" 15
sleep 3
grep -q '^scene SelectLanguage' "$WORK/cold.log" && fail "went on without a server"
[ "$(grep -c '^text LoadingText' "$WORK/cold.log")" = 2 ] || fail "the loading text changed while the server was down"
restart_server
wait_line cold "scene SelectLanguage" 20
finish_client cold
echo "PASS"
