# Sourced by the end-to-end scripts of the lobby: their work folder and server (server.sh), and clients that act as
# a player through the UI (--script). Client NAME writes its output to $WORK/NAME.log and follows its steps in
# $WORK/NAME.steps, to which `step` appends while it runs.
. "$(dirname "${BASH_SOURCE[0]}")/server.sh"

# The arguments of every script: CLIENT SERVER WORK_DIR (emptied).
setup_work() {
  CLIENT=$1 SERVER=$2 WORK=$3
  rm -rf "$WORK" && mkdir -p "$WORK/assets" || exit 1
}
fail() { echo "FAIL: $*"; for f in "$WORK"/*.log; do echo "--- $f"; tail -n 30 "$f"; done; exit 1; }

GUEST_SIGN_IN=("scene SelectLanguage" "tap EnglishButton" "scene LoginScene" "tap GuestButton" "scene MainMenuScene")
declare -A CLIENT_PIDS

start_client() {  # name data-dir [step...]
  local name=$1 data=$2
  shift 2
  : > "$WORK/$name.steps"
  step "$name" "$@"
  "$CLIENT" --headless --config "$WORK/server/client.conf" --data-dir "$data" --script "$WORK/$name.steps" \
    --quit-after 120 > "$WORK/$name.log" 2> "$WORK/$name.err.log" &
  CLIENT_PIDS[$name]=$!
  CLIENT_PID="$CLIENT_PID $!"  # stopped by server.sh when the script exits
}

step() {  # name step...
  local name=$1
  shift
  [ $# = 0 ] || printf '%s\n' "$@" >> "$WORK/$name.steps"
}

# Waits until the client's output has a line that is exactly TEXT (wait_line) or matches the extended regular
# expression as a whole (wait_match), from line WAIT_FROM on (default 1). Fails at once when a step failed or the
# client ended.
wait_line() { _wait_output -F "$@"; }
wait_match() { _wait_output -E "$@"; }
_wait_output() {  # -F|-E name pattern seconds
  local mode=$1 name=$2 pattern=$3 seconds=$4
  for _ in $(seq 1 $((seconds * 10))); do
    tail -n "+${WAIT_FROM:-1}" "$WORK/$name.log" | grep -qx "$mode" -- "$pattern" && return 0
    grep -q '^fail ' "$WORK/$name.log" && fail "$name: $(grep '^fail ' "$WORK/$name.log")"
    kill -0 "${CLIENT_PIDS[$name]}" 2> /dev/null || fail "$name ended before showing '$pattern'"
    sleep 0.1
  done
  fail "$name did not show '$pattern' within $seconds s"
}

# The number of the first output line that is exactly TEXT (empty when there is none).
line_number() { grep -nxF -- "$2" "$WORK/$1.log" | head -n 1 | cut -d: -f1; }

# Ends the client through its script and checks that it exits cleanly (a sanitizer report is a failure).
finish_client() {  # name
  step "$1" quit
  wait "${CLIENT_PIDS[$1]}"
  local rc=$?
  [ $rc = 0 ] || fail "$1 exited with code $rc"
}

# The chips and credits of an account (player id or uid) as the server's database has them.
server_balance() { "$SERVER" --config "$WORK/server/server.conf" account "$1" | sed -n 's/^\(chips\|credits\) //p' | paste -sd' '; }

# A setting that client NAME keeps in its settings store.
setting() { sqlite3 "$WORK/$1/settings.db" "SELECT value FROM settings WHERE key = '$2'"; }
# A value of the client configuration that the server's init wrote.
conf() { sed -n "s/^$1 = ['\"]\(.*\)['\"]$/\1/p" "$WORK/server/client.conf"; }
hex() { printf '%s' "$1" | xxd -p | tr -d '\n'; }
# One lobby request as the client makes it: the JSON sealed with the shared key into ?id=, the answer opened.
api() {  # endpoint json
  local key iv sealed
  key=$(hex "$(conf aes_key)") iv=$(hex "$(conf aes_iv)")
  sealed=$(printf '%s' "$2" | openssl enc -aes-256-cbc -K "$key" -iv "$iv" -base64 -A) || fail "seal $1"
  curl -sS --cacert "$WORK/server/ca.crt" "https://127.0.0.1:$PORT/$1?id=$sealed" |
    openssl enc -d -aes-256-cbc -K "$key" -iv "$iv" -base64 -A
}
