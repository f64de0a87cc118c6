# Sourced by the cluster's end-to-end script and benchmark after client.sh (and table.sh, whose table settings it
# takes): one database shared by API_COUNT API processes behind HAProxy (TCP mode, on $PORT, where client.conf
# points) and TABLE_COUNT table processes, each on free ports of 127.0.0.1. Process N of a role runs from
# $WORK/server/ROLE-N.conf (a script may define configure_cluster to change them before they start) and logs to
# $WORK/ROLE-N.log; its pid is PIDS[ROLE-N]. DATABASE_URL, when set (a
# PostgreSQL URL), takes the place of the SQLite file all of them share. Everything stops when the script exits,
# and then stop_database runs when the script defines it.
API_COUNT=${API_COUNT:-2}
TABLE_COUNT=${TABLE_COUNT:-2}
HAPROXY=${HAPROXY:-/usr/sbin/haproxy}
declare -A PIDS

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Sets KEY = VALUE (TOML, already quoted as needed) in [SECTION] of FILE, adding the section when it is missing.
set_key() {  # file section key value
  python3 - "$@" << 'EOF'
import re, sys
path, section, key, value = sys.argv[1:5]
lines = open(path).read().split("\n")
out, current, done = [], None, False
for line in lines:
    header = re.fullmatch(r"\[([^\]]+)\]", line.strip())
    if header:
        if current == section and not done:
            out.append(f"{key} = {value}"); done = True
        current = header.group(1)
    elif current == section and re.match(rf"{re.escape(key)}\s*=", line):
        if not done: out.append(f"{key} = {value}")
        done = True
        continue
    out.append(line)
if not done:
    if current != section: out.append(f"[{section}]")
    out.append(f"{key} = {value}")
open(path, "w").write("\n".join(out) + "\n")
EOF
}

wait_port() {  # port what
  for _ in $(seq 1 150); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $1), 1)" 2> /dev/null && return 0
    sleep 0.1
  done
  fail "$2 does not listen on $1"
}

start_process() {  # name
  "$SERVER" --config "$WORK/server/$1.conf" >> "$WORK/$1.log" 2>&1 &
  PIDS[$1]=$!
}
stop_cluster() {
  local pid
  for pid in $CLIENT_PID "${PIDS[@]}"; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
  if declare -F stop_database > /dev/null; then stop_database; fi
}

# ROLE-N.conf from server.conf: the role, a free port for the process's own listener (KEY) and the heartbeat expiry.
make_conf() {  # name role port-key
  local file=$WORK/server/$1.conf
  cp "$WORK/server/server.conf" "$file"
  set_key "$file" server role "'$2'"
  set_key "$file" "$([ "$3" = api_port ] && echo server || echo tables)" "$3" "$(free_port)"
  set_key "$file" cluster heartbeat_expiry_seconds "${HEARTBEAT_EXPIRY:-3}"
}

start_cluster() {
  PORT=$(free_port)
  "$SERVER" init "$WORK/server" --port "$PORT" --assets "$WORK/assets" > "$WORK/init.log" 2>&1 || fail "server init"
  sed -i '/^promotional_image_url = /d' "$WORK/server/server.conf"
  if declare -F configure_server > /dev/null; then configure_server || fail "server configuration"; fi
  local conf=$WORK/server/server.conf i
  [ -z "${DATABASE_URL:-}" ] || set_key "$conf" database url "'$DATABASE_URL'"
  # The pictures and links the lobby names go through the balancer too.
  set_key "$conf" server asset_url "'https://127.0.0.1:$PORT/brisk-images/'"
  CLIENT_PID=
  trap stop_cluster EXIT
  for i in $(seq 1 "$TABLE_COUNT"); do
    make_conf "tables-$i" tables first_port
    set_key "$WORK/server/tables-$i.conf" cluster process_id "'tables-$i'"
  done
  local backends=
  for i in $(seq 1 "$API_COUNT"); do
    make_conf "api-$i" api api_port
    # The balancer connects from 127.0.0.2 and names each client in a PROXY header, which the API trusts from there.
    set_key "$WORK/server/api-$i.conf" limits trusted_proxies "['127.0.0.2']"
    backends="$backends  server api-$i 127.0.0.1:$(sed -n 's/^api_port = //p' "$WORK/server/api-$i.conf") check send-proxy-v2 source 127.0.0.2
"
  done
  if declare -F configure_cluster > /dev/null; then configure_cluster || fail "cluster configuration"; fi
  # The first process makes the database and brings its schema up to date; the others start on it.
  start_process tables-1
  wait_port "$(sed -n 's/^first_port = //p' "$WORK/server/tables-1.conf")" tables-1
  for i in $(seq 2 "$TABLE_COUNT"); do start_process "tables-$i"; done
  for i in $(seq 1 "$API_COUNT"); do start_process "api-$i"; done
  cat > "$WORK/haproxy.cfg" << EOF
global
  maxconn 4000
defaults
  mode tcp
  timeout connect 5s
  timeout client 120s
  timeout server 120s
frontend lobby
  bind 127.0.0.1:$PORT
  default_backend apis
backend apis
  balance roundrobin
$backends
EOF
  "$HAPROXY" -f "$WORK/haproxy.cfg" -db > "$WORK/haproxy.log" 2>&1 &
  PIDS[haproxy]=$!
  for i in $(seq 1 "$TABLE_COUNT"); do
    wait_port "$(sed -n 's/^first_port = //p' "$WORK/server/tables-$i.conf")" "tables-$i"
  done
  for i in $(seq 1 "$API_COUNT"); do wait_port "$(sed -n 's/^api_port = //p' "$WORK/server/api-$i.conf")" "api-$i"; done
  wait_port "$PORT" haproxy
}

# One SQL query's rows on the shared database (SQLite file or PostgreSQL), fields separated by |.
sql() {
  if [ -n "${DATABASE_URL:-}" ]; then psql -qAtX "$DATABASE_URL" -c "$1"; else sqlite3 "$WORK/server/teenpatti.db" "$1"; fi
}
