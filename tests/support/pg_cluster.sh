#!/usr/bin/env bash
# A private PostgreSQL cluster for tests, in a folder of its own, reachable on 127.0.0.1 only with trust auth.
#   pg_cluster.sh start DIR [DB]  initdb into DIR (a new or empty folder) unless done, start on a free port, create
#                                 database DB (default teenpatti); prints its URL
#   pg_cluster.sh url DIR [DB]    prints the URL again
#   pg_cluster.sh pause DIR       stops the server, keeping its data and port (a database briefly unreachable)
#   pg_cluster.sh resume DIR      starts it again on the same port
#   pg_cluster.sh stop DIR        stops the server and deletes DIR
#   pg_cluster.sh watch DIR       waits until its standard input closes, then does "stop DIR" (a guard that
#                                 cleans up even when its parent dies)
# PG_FSYNC=on makes the server durable (fsync and full page writes, as in production, for benchmarks); tests leave
# it off (the default) for speed.
# As root, the server runs as the postgres user (it refuses to run as root) and DIR is given to that user.
set -euo pipefail

die() { echo "pg_cluster: $*" >&2; exit 1; }

bin_dir() {
    local tool
    if tool=$(command -v pg_ctl 2>/dev/null) && [ -x "$(dirname "$(readlink -f "$tool")")/initdb" ]; then
        dirname "$(readlink -f "$tool")"
        return
    fi
    for dir in /usr/lib/postgresql/*/bin; do
        [ -x "$dir/pg_ctl" ] && [ -x "$dir/initdb" ] && { echo "$dir"; return; }
    done
    die "the PostgreSQL server programs (initdb, pg_ctl) are not installed; the test set-up installs them (postgresql)"
}

# Runs a server program as the user that owns the cluster.
as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

server_start() {
    local dir=$1 port=$2 durable=${PG_FSYNC:-off}
    [ "$durable" = on ] || durable=off
    as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=$durable -c synchronous_commit=on -c full_page_writes=$durable -c deadlock_timeout=200ms -c max_connections=200" \
        start >/dev/null
}

[ $# -ge 2 ] || die "usage: pg_cluster.sh start|url|pause|resume|stop|watch DIR [DB]"
command=$1
dir=$(readlink -m "$2")
db=${3:-teenpatti}

case $command in
start)
    BIN=$(bin_dir)
    mkdir -p "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        [ "$(id -u)" = 0 ] && chown postgres: "$dir"
        as_owner "$BIN/initdb" -D "$dir/data" -U postgres --auth=trust --no-locale -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
            die "initdb failed: $(tail -5 "$dir/initdb.log")"
        # Loopback and the folder's own socket only.
        printf 'local all all trust\nhost all all 127.0.0.1/32 trust\n' >"$dir/data/pg_hba.conf"
        [ "$(id -u)" = 0 ] && chown postgres: "$dir/data/pg_hba.conf"
    fi
    # Below the ephemeral range, where no outgoing connection of another program holds the port.
    read -r ephemeral _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || ephemeral=32768
    [ "$ephemeral" -gt 11000 ] || ephemeral=32768
    started=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        port=$((10000 + RANDOM % (ephemeral - 10000)))
        port_free "$port" || continue
        if server_start "$dir" "$port" 2>>"$dir/start.log"; then started=1; break; fi
    done
    [ -n "$started" ] || die "the server did not start: $(tail -5 "$dir/server.log" 2>/dev/null)"
    echo "$port" >"$dir/port"
    as_owner "$BIN/createdb" -h "$dir" -p "$port" -U postgres "$db" || die "cannot create database $db"
    echo "postgresql://postgres@127.0.0.1:$port/$db"
    ;;
url)
    echo "postgresql://postgres@127.0.0.1:$(cat "$dir/port")/$db"
    ;;
pause)
    BIN=$(bin_dir)
    as_owner "$BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    BIN=$(bin_dir)
    server_start "$dir" "$(cat "$dir/port")" || die "the server did not start again: $(tail -5 "$dir/server.log")"
    ;;
stop)
    BIN=$(bin_dir)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
watch)
    cat >/dev/null || true
    exec "$0" stop "$dir"
    ;;
*)
    die "unknown command $command"
    ;;
esac
