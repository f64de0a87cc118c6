#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: --autoplay-andar-bahar plays three rounds with random
# stakes by itself and exits 0; each round is one settled wager in the server's ledger, and the client's last
# balance is the database's.
# Usage: andar_bahar_autoplay_e2e.sh CLIENT SERVER WORK_DIR
set -u
. "$(dirname "$0")/client.sh"
setup_work "$@"
start_server

"$CLIENT" --help | grep -q -- "--autoplay-andar-bahar" || fail "--help does not list --autoplay-andar-bahar"
timeout 110 "$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$WORK/client" \
  --autoplay-andar-bahar 3 > "$WORK/client.log" 2> "$WORK/client.err.log" || fail "autoplay exited with $?"
PLAYER=$(sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log")
[ "$(grep -c '^andarBahar round ' "$WORK/client.log")" = 3 ] || fail "not three rounds"
[ "$(grep -c "andarBaharRound: $PLAYER " "$WORK/server.log")" = 3 ] || fail "the server did not settle three rounds"
LAST=$(grep '^andarBahar round 3 chips ' "$WORK/client.log" | cut -d' ' -f5)
DB=$(sqlite3 "$WORK/server/teenpatti.db" "SELECT chips FROM accounts WHERE player_id = '$PLAYER' OR uid = '$PLAYER'")
[ "$LAST" = "$DB" ] || fail "client $LAST, database $DB"
echo "PASS"
