#!/usr/bin/env bash
# The side-by-side set in one go: durable lobby writes (logins that change the row, slots spins) against the
# Node.js peer, tables with a person each with the lobby idle and saturated by durable writes, and the broadcast
# against npm socket.io. Builds Release with the benchmarks into BUILD (default build/benchrel), runs each set RUNS
# times (default 3) and prints the medians; the JSON of every run stays in OUT (default BUILD/durable-results).
#
#   bench/run-durable.sh                 # everything, 10,000 tables
#   TABLES="1000 10000" RUNS=1 bench/run-durable.sh     # tables: one size or several
#   SETS="lobby tables" bench/run-durable.sh
#   SETS="lobby postgres" bench/run-durable.sh     # postgres: the same logins and spins with the accounts on a
#                                                  # durable PostgreSQL cluster of its own (tests/support/pg_cluster.sh)
#   TP_BENCH_WRITERS=1 SETS="lobby postgres" bench/run-durable.sh   # the same with one writer lane (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/benchrel}
RUNS=${RUNS:-3}
TABLES=${TABLES:-10000}
SETS=${SETS:-"lobby tables broadcast"}
JOBS=${JOBS:-3}
OUT=${OUT:-$BUILD/durable-results}
mkdir -p "$OUT"

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD/..} CCACHE_NOHASHDIR=true
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTP_BUILD_BENCH=ON
cmake --build "$BUILD" -j"$JOBS" --target bench_server table_bench socketio_bench

# The Node.js peer and the npm socket.io server need tests/interop/node_modules (scripts/install-deps.sh).
[ -d tests/interop/node_modules/socket.io ] || echo "note: tests/interop/node_modules is missing; the npm broadcast is skipped" >&2

repeat=(--benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true)
[ "$RUNS" -gt 1 ] || repeat=()
run() {  # run NAME BINARY FILTER
  echo "== $1" >&2
  "$2" --benchmark_filter="$3" "${repeat[@]}" --benchmark_out="$OUT/$1.json" --benchmark_out_format=json
}
for set in $SETS; do
  case $set in
    lobby) run lobby "$BUILD/bench/server/bench_server" 'BM_(Durable|Node)' ;;
    tables) run tables "$BUILD/bench/table/table_bench" "TablesWithPeople/(${TABLES// /|})/" ;;
    broadcast) run broadcast "$BUILD/bench/socketio/socketio_bench" 'BroadcastTo1000|Ratio' ;;
    postgres)
      pgdir=$(mktemp -d /tmp/tp-bench-pg-XXXXXX)
      trap 'tests/support/pg_cluster.sh stop "$pgdir"' EXIT
      url=$(PG_FSYNC=on tests/support/pg_cluster.sh start "$pgdir" bench)
      TP_BENCH_DATABASE_URL=$url run postgres "$BUILD/bench/server/bench_server" 'BM_Postgres'
      ;;
    *) echo "unknown set $set (lobby, tables, broadcast, postgres)" >&2; exit 2 ;;
  esac
done

# One line per figure: the median of the runs (the single run when RUNS=1).
python3 - "$OUT" $SETS <<'EOF'
import json, sys, os
out, sets = sys.argv[1], sys.argv[2:]
def rows(name):
    path = os.path.join(out, name + ".json")
    if not os.path.exists(path): return {}
    found = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median": continue
        key = "/".join(p for p in b["run_name"].split("/") if ":" not in p and not p.endswith("_time"))
        found[key] = b
    return found
def show(label, b, keys):
    if b: print(f"{label:28s} " + "  ".join(f"{k}={b[k]:.6g}" for k in keys if k in b))
if "lobby" in sets:
    r = rows("lobby")
    for bench, label in [("BM_DurableLogins", "ours: logins (row changes)"), ("BM_DurableSpins", "ours: slots spins"),
                         ("BM_NodePeerLogins", "node peer: logins"), ("BM_NodePeerSpins", "node peer: spins"),
                         ("BM_NodeSerialPeerLogins", "node serial peer: logins"),
                         ("BM_NodeSerialPeerSpins", "node serial peer: spins")]:
        show(label, r.get(bench), ["req_per_s", "p50_ms", "p99_ms", "samples", "failures"])
    for kind in ["Logins", "Spins"]:
        for peer, label in [("BM_NodePeer", "node"), ("BM_NodeSerialPeer", "node serial")]:
            ours, node = r.get("BM_Durable" + kind), r.get(peer + kind)
            if ours and node:
                print(f"{'ours / ' + label + ' ' + kind.lower():28s} {ours['req_per_s'] / node['req_per_s']:.2f}x")
if "postgres" in sets:
    r, sqlite = rows("postgres"), rows("lobby")
    for kind in ["Logins", "Spins"]:
        show("postgres: " + kind.lower(), r.get("BM_Postgres" + kind), ["req_per_s", "p50_ms", "p99_ms", "samples",
                                                                         "failures"])
        ours, pg = sqlite.get("BM_Durable" + kind), r.get("BM_Postgres" + kind)
        if ours and pg:
            print(f"{'postgres / sqlite ' + kind.lower():28s} {pg['req_per_s'] / ours['req_per_s']:.2f}x")
if "tables" in sets:
    for b in rows("tables").values():
        show("tables", b, ["tables", "people_seated", "people_connected", "people_open_at_end"])
        show("  lobby idle", b, ["idle_p50_ms", "idle_p99_ms", "idle_max_ms", "idle_samples", "idle_games_per_s"])
        show("  lobby saturated", b, ["busy_p50_ms", "busy_p99_ms", "busy_max_ms", "busy_samples", "busy_games_per_s"])
        show("  the saturating load", b, ["busy_api_logins_per_s", "busy_api_login_p99_ms", "busy_api_spins_per_s",
                                          "busy_api_spin_p99_ms", "busy_api_failures"])
if "broadcast" in sets:
    r = rows("broadcast")
    for name, b in r.items():
        show(name, b, [k for k in b if k.endswith("_per_s") or k.endswith("_over_npm")])
EOF
