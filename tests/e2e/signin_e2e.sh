#!/usr/bin/env bash
# The real client against the real server on 127.0.0.1: the guest login (tapped by autoplay) reaches the lobby
# and its analytics event is written.
# Usage: signin_e2e.sh CLIENT SERVER WORK_DIR
set -u
CLIENT=$1 SERVER=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK/assets" || exit 1
fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "--- $f"; tail -n 30 "$f"; done; exit 1; }

. "$(dirname "$0")/server.sh"
start_server

DATA="$WORK/client-data"
"$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$DATA" --quit-after 30 --autoplay 1 \
  > "$WORK/client.log" 2> "$WORK/client.err.log" &
CLIENT_PID=$!
scenes() { grep '^scene ' "$WORK/client.log" | tr '\n' ' '; }
wait_for() {  # pattern seconds
  for _ in $(seq 1 $(($2 * 10))); do
    case "$(scenes)" in *$1*) return 0 ;; esac
    sleep 0.1
  done
  return 1
}
wait_for "scene LoginScene scene MainMenuScene" 25 || fail "the guest login did not reach the lobby: $(scenes)"
analytics=$(cat "$DATA/analytics.jsonl" 2>/dev/null)
case "$analytics" in *'"Login Type : Guest"'*) ;; *) fail "no guest login event in the analytics" ;; esac

echo "PASS"
