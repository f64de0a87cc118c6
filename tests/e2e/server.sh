# Sourced by the end-to-end scripts (which define SERVER, WORK and fail): starts teenpatti-server on a free API
# port whose next port (the table server's) is free too, waits until it listens, and stops it, and CLIENT_PID if
# set, when the script exits; stop_server and restart_server take it down and bring it back under running clients. A script may define configure_server to change the server's configuration before it
# starts. An empty WORK/assets is filled by init with the game's stock pictures.
# Prints a free port whose next port is free too (an API port and its table server's).
free_port_pair() {
  python3 -c 'import socket
for _ in range(50):
    a = socket.socket(); a.bind(("127.0.0.1", 0)); p = a.getsockname()[1]
    b = socket.socket()
    try:
        b.bind(("127.0.0.1", p + 1)); print(p); break
    except OSError: pass
    finally: a.close(); b.close()'
}

start_server() {
  PORT=$(free_port_pair)
  [ -n "$PORT" ] || fail "no free port"
  "$SERVER" init "$WORK/server" --port "$PORT" --assets "$WORK/assets" > "$WORK/init.log" 2>&1 || fail "server init"
  # The promotional picture would cover the lobby at its start; a script that wants it sets PROMOTION=1.
  [ "${PROMOTION:-0}" = 1 ] || sed -i '/^promotional_image_url = /d' "$WORK/server/server.conf"
  if declare -F configure_server > /dev/null; then configure_server || fail "server configuration"; fi
  "$SERVER" --config "$WORK/server/server.conf" > "$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  CLIENT_PID=
  trap 'kill $CLIENT_PID $SERVER_PID 2>/dev/null; wait 2>/dev/null' EXIT
  for _ in $(seq 1 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $PORT), 1)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the server does not listen on $PORT"
}

stop_server() { kill "$SERVER_PID" && wait "$SERVER_PID" 2> /dev/null; }
restart_server() {
  "$SERVER" --config "$WORK/server/server.conf" >> "$WORK/server.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $PORT), 1)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the server does not listen again on $PORT"
}

# A picture of SCENE taken AT seconds into a run of client data folder DATA while the server is stopped STOP
# seconds into it.
shot_while_offline() {  # scene data file stop at
  ( sleep "$4"; kill "$SERVER_PID" ) &
  "$CLIENT" --config "$WORK/server/client.conf" --data-dir "$2" --scene "$1" --screenshot "$3" --at "$5" \
    > "$WORK/shot.log" 2> "$WORK/shot.err.log" || fail "screenshot run"
  wait
  [ "$(head -c 8 "$3" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
}
