#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: Andar Bahar opened from the lobby and ten rounds played
# through the stake buttons, the stakes changing from round to round. After each round the balance on screen, in
# the session and in the database agree. Then a round the server refuses because the balance was taken down behind
# the client's back: the stakes come back, the server's words show, nothing changes in the database. Back in the
# lobby the balance is the database's.
# Usage: andar_bahar_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

db_chips() { sqlite3 "$WORK/server/teenpatti.db" "SELECT chips FROM accounts WHERE player_id = '$1' OR uid = '$1'"; }
# An amount as the game shows it: Indian grouping (5,00,00,000).
indian() {
  local n=$1 head tail
  [ ${#n} -le 3 ] && { echo "$n"; return; }
  head=${n:0:$((${#n} - 3))} tail=${n: -3}
  echo "$(echo "$head" | sed -E ':a;s/([0-9])([0-9]{2})(,|$)/\1,\2\3/;ta'),$tail"
}
last_shown() { grep '^text ABPlayerChipsText ' "$WORK/ab.log" | tail -n 1 | cut -d' ' -f3; }
last_session() { grep '^session localPlayerChips ' "$WORK/ab.log" | tail -n 1 | cut -d' ' -f3; }
# Waits until the label shows the amount (it is reported a frame after it changes).
wait_shown() {  # amount seconds
  for _ in $(seq 1 $(($2 * 10))); do
    [ "$(last_shown)" = "$(indian "$1")" ] && return 0
    sleep 0.1
  done
  fail "the screen shows $(last_shown), not $(indian "$1")"
}

# Ten rounds take a few minutes: this client runs longer than start_client's.
: > "$WORK/ab.steps"
step ab "${GUEST_SIGN_IN[@]}" "tap AndarBaharButton" "scene AndarBaharScene" "watch ABPlayerChipsText" \
  "watch ABWaitingText"
"$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$WORK/ab" --script "$WORK/ab.steps" \
  --quit-after 400 > "$WORK/ab.log" 2> "$WORK/ab.err.log" &
CLIENT_PIDS[ab]=$!
CLIENT_PID="$CLIENT_PID $!"
wait_line ab "done watch ABWaitingText" 40
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
wait_line ab "text ABPlayerChipsText 5,00,00,000" 5

for k in $(seq 1 10); do
  # Odd rounds raise the Andar stake, even rounds the Bahar stake: 100 on Andar alone, then both sides, growing.
  if [ $((k % 2)) = 1 ]; then step ab "tap AndarPlusButton"; else step ab "tap BaharPlusButton"; fi
  wait_match ab "andarBahar round $k chips [0-9]+" 60
  CHIPS=$(grep "^andarBahar round $k chips " "$WORK/ab.log" | cut -d' ' -f5)
  [ "$CHIPS" = "$(db_chips "$PLAYER")" ] || fail "round $k: client $CHIPS, database $(db_chips "$PLAYER")"
  [ "$(last_session)" = "$CHIPS" ] || fail "round $k: the session holds $(last_session)"
  wait_shown "$CHIPS" 3
done
grep -q "andarBaharRound: .* andar 100 bahar 0," "$WORK/server.log" || fail "no round with Andar alone"
grep -q "andarBaharRound: .* andar 5000 bahar 5000," "$WORK/server.log" || fail "no round with both stakes"

# Chips spent elsewhere: the server refuses the next round; the client gives the stakes back and says why.
"$SERVER" --config "$WORK/server/server.conf" grant "$PLAYER" $((2000 - $(db_chips "$PLAYER"))) > /dev/null || fail "grant"
WAIT_FROM=$(($(wc -l < "$WORK/ab.log") + 1))
wait_match ab "text ABWaitingText [^|]*enough chips[^|]*" 30
[ "$(db_chips "$PLAYER")" = 2000 ] || fail "the refusal changed the database: $(db_chips "$PLAYER")"
wait_shown 2000 5
step ab "tap ABBackButton" "scene MainMenuScene" "watch ProfileChipsText"
wait_line ab "text ProfileChipsText 2,000" 30
finish_client ab
echo "PASS"
