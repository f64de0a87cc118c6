#!/usr/bin/env bash
# A cluster side by side: durable logins and slots spins per second (64 clients, as the in-process lobby benchmarks)
# through one API process, and through two behind HAProxy, on one shared database (PostgreSQL, durable, or
# ENGINE=sqlite for one SQLite file), with the single SQLite process of ./play as the reference; then 1,000 tables
# with bots and a person each on one table process and on two (stake to broadcast, p99). Builds Release
# with the benchmarks into BUILD (default build/benchrel) and prints one line per figure; the JSON of every run
# stays in OUT (default BUILD/cluster-results).
#
#   bench/run-cluster.sh
#   ENGINE=sqlite bench/run-cluster.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/benchrel}
JOBS=${JOBS:-3}
ENGINE=${ENGINE:-postgres}
OUT=${OUT:-$BUILD/cluster-results}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD/..} CCACHE_NOHASHDIR=true
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTP_BUILD_BENCH=ON
cmake --build "$BUILD" -j"$JOBS" --target bench_server table_bench teenpatti-server
BENCH=$(pwd)/$BUILD/bench/server/bench_server
SERVER_BINARY=$(pwd)/$BUILD/server/app/teenpatti-server

echo "== reference: one process on SQLite" >&2
"$BENCH" --benchmark_filter='BM_Durable(Logins|Spins)' --benchmark_out="$OUT/single.json" --benchmark_out_format=json

# A cluster of N API processes (behind HAProxy when more than one) and one table process; the benchmark's load
# comes from one address, so the lobby's per-address limits are lifted.
run_cluster() {  # api-count
  (
    set +e
    . tests/e2e/client.sh
    . tests/e2e/cluster.sh
    setup_work "" "$SERVER_BINARY" "$(mktemp -d /tmp/tp-bench-cluster-XXXXXX)"
    if [ "$ENGINE" = postgres ]; then
      DATABASE_URL=$(PG_FSYNC=on tests/support/pg_cluster.sh start "$WORK/pg" bench) || fail "no PostgreSQL"
      stop_database() { tests/support/pg_cluster.sh stop "$WORK/pg" > /dev/null 2>&1; rm -rf "$WORK"; }
    else
      stop_database() { rm -rf "$WORK"; }
    fi
    configure_server() {
      local conf=$WORK/server/server.conf
      set_key "$conf" server network_threads 4
      set_key "$conf" limits max_connections_per_address 1024
      set_key "$conf" limits address_share_percent 100
      set_key "$conf" limits requests_per_second 1000000000.0
      set_key "$conf" limits request_burst 1000000000.0
      set_key "$conf" game start_chips 1000000000000000
    }
    API_COUNT=$1 TABLE_COUNT=1
    start_cluster
    local port=$PORT
    [ "$1" -gt 1 ] || port=$(sed -n 's/^api_port = //p' "$WORK/server/api-1.conf")
    echo "== $1 API process(es) on $ENGINE, port $port" >&2
    TP_BENCH_LOBBY="$port $WORK/server" "$BENCH" --benchmark_filter='BM_Outside' \
      --benchmark_out="$OUT/cluster-$1.json" --benchmark_out_format=json
  )
}
run_cluster 1
run_cluster 2

echo "== tables on one and on two table processes ($ENGINE)" >&2
(
  url=
  if [ "$ENGINE" = postgres ]; then
    pgdir=$(mktemp -d /tmp/tp-bench-pg-XXXXXX)
    trap 'tests/support/pg_cluster.sh stop "$pgdir"' EXIT
    url=$(PG_FSYNC=on tests/support/pg_cluster.sh start "$pgdir" bench)
  fi
  TP_BENCH_DATABASE_URL=$url "$BUILD/bench/table/table_bench" --benchmark_filter='TablesOnProcesses' \
    --benchmark_out="$OUT/tables.json" --benchmark_out_format=json
)

python3 - "$OUT" "$ENGINE" << 'EOF'
import json, os, sys
out, engine = sys.argv[1:3]
def figures(name):
    found = {}
    for b in json.load(open(os.path.join(out, name + ".json")))["benchmarks"]:
        found["logins" if "Logins" in b["name"] else "spins"] = b
    return found
single, one, two = figures("single"), figures("cluster-1"), figures("cluster-2")
tables = {int(b["processes"]): b for b in json.load(open(os.path.join(out, "tables.json")))["benchmarks"]}
for kind in ("logins", "spins"):
    s, a, b = single[kind], one[kind], two[kind]
    print(f"{kind:6}  SQLite one process {s['req_per_s']:8.0f}/s  |  {engine}: one API {a['req_per_s']:8.0f}/s "
          f"(p99 {a['p99_ms']:.1f} ms), two behind HAProxy {b['req_per_s']:8.0f}/s (p99 {b['p99_ms']:.1f} ms)  "
          f"ratio {b['req_per_s'] / max(a['req_per_s'], 1e-9):.2f}  failures {int(a['failures'] + b['failures'])}")
for n, b in sorted(tables.items()):
    print(f"tables  {int(b['tables'])} with a person each on {n} table process(es): stake to broadcast p50 "
          f"{b['idle_p50_ms']:.1f} ms, p99 {b['idle_p99_ms']:.1f} ms (worst process), {b['idle_samples']:.0f} samples, "
          f"{b['idle_games_per_s']:.0f} games/s, {int(b['people_connected'])} connected")
EOF
