# Sourced by the end-to-end scripts of the table after client.sh: quick table timings and steady bots on the
# server, clients that sit at a table of the lobby, waits on the table messages a client handled ("message KIND"
# lines), and a relay in front of the table server that cuts the table connections on demand.

# server.conf [tables] settings for table runs; a script may add its own to TABLE_SETTINGS before start_server.
TABLE_SETTINGS=("bot_style = 'steady'" "deck_seed = 7" "bot_fill_to = 3" "bot_join_seconds = 0.5"
                "bot_min_seconds = 0.3" "bot_max_seconds = 0.6" "start_delay_seconds = 1" "next_game_delay_seconds = 0.5"
                "turn_seconds = 20" "side_show_seconds = 10" "variation_seconds = 10")
configure_server() {
  local conf="$WORK/server/server.conf" line
  grep -q '^\[tables\]$' "$conf" || return 1
  for line in "${TABLE_SETTINGS[@]}"; do sed -i "/^\[tables\]\$/a $line" "$conf"; done
  if [ -n "${RELAY_PORT:-}" ]; then sed -i "/^\[tables\]\$/a public_port = $RELAY_PORT" "$conf"; fi
}

# Sign in as a guest, open the list of tab TAB (LimitList, VariationList, ...) and sit at its first table.
sit_at() { printf '%s\n' "${GUEST_SIGN_IN[@]}" "tap Tab$1" "tap ${1}Slot0" "scene TableScene"; }

# Waits until client NAME has handled COUNT (default 1) table messages of KIND since line WAIT_FROM.
wait_message() {  # name kind seconds [count]
  local name=$1 kind=$2 seconds=$3 count=${4:-1}
  for _ in $(seq 1 $((seconds * 10))); do
    [ "$(messages "$name" "$kind")" -ge "$count" ] && return 0
    grep -q '^fail ' "$WORK/$name.log" && fail "$name: $(grep '^fail ' "$WORK/$name.log")"
    kill -0 "${CLIENT_PIDS[$name]}" 2> /dev/null || fail "$name ended before handling $count × $kind"
    sleep 0.1
  done
  fail "$name did not handle $count × $kind within $seconds s (handled $(messages "$name" "$kind"))"
}
# How many table messages of KIND client NAME handled since line WAIT_FROM.
messages() { tail -n "+${WAIT_FROM:-1}" "$WORK/$1.log" | grep -cx "message $2"; }
# The number of the last line of client NAME's output.
last_line() { wc -l < "$WORK/$1.log"; }

# The relay: RELAY_PORT is where the lobby sends the clients (public_port); cut_tables closes every table
# connection through it once. Call start_relay before start_server and after it wait_relay.
start_relay() {
  RELAY_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}
wait_relay() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/cut_proxy.py" "$RELAY_PORT" $((PORT + 1)) "$WORK/cut" > "$WORK/relay.out" 2>&1 &
  CLIENT_PID="$CLIENT_PID $!"
  for _ in $(seq 1 50); do grep -q '^listening' "$WORK/relay.out" && return 0; sleep 0.1; done
  fail "the relay does not listen"
}
cut_tables() {
  local before
  before=$(grep -c '^cut ' "$WORK/relay.out")
  touch "$WORK/cut"
  for _ in $(seq 1 50); do [ "$(grep -c '^cut ' "$WORK/relay.out")" -gt "$before" ] && return 0; sleep 0.1; done
  fail "the relay did not cut"
}

# Like start_client, with the table's own autoplay for GAMES games (the script may add steps beside it).
start_autoplay() {  # name data-dir games [step...]
  local name=$1 data=$2 games=$3
  shift 3
  : > "$WORK/$name.steps"
  step "$name" "$@"
  "$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$data" --script "$WORK/$name.steps" \
    --autoplay "$games" --quit-after 300 > "$WORK/$name.log" 2> "$WORK/$name.err.log" &
  CLIENT_PIDS[$name]=$!
  CLIENT_PID="$CLIENT_PID $!"
}
# Waits until client NAME has ended by itself and checks its exit code.
wait_exit() {  # name seconds code
  local name=$1 seconds=$2 code=$3
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "${CLIENT_PIDS[$name]}" 2> /dev/null || break
    sleep 0.1
  done
  kill -0 "${CLIENT_PIDS[$name]}" 2> /dev/null && fail "$name still runs after $seconds s"
  wait "${CLIENT_PIDS[$name]}"
  local rc=$?
  [ $rc = "$code" ] || fail "$name exited with code $rc, not $code"
}
# The account of the Nth player that signed in for the first time (the server's log names it).
account_of() { sed -n 's/.*onUserLogin: new account //p' "$WORK/server.log" | sed -n "${1}p"; }
