#!/usr/bin/env bash
# The cluster side by side (bench/cluster/ClusterBench.cpp): durable logins and slots spins per second through one
# API process and through two behind HAProxy on a durable PostgreSQL server, beside the single SQLite process of
# ./play; then tables with bots and a person each on one table process and on two (stake to broadcast, p99). Every
# process is a real teenpatti-server. Builds Release with the benchmarks into BUILD (default build/benchrel); the
# JSON stays in OUT (default BUILD/cluster-results).
#
#   bench/run-cluster.sh
#   FILTER=BM_Logins bench/run-cluster.sh      # one part
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/benchrel}
JOBS=${JOBS:-3}
OUT=${OUT:-$BUILD/cluster-results}
FILTER=${FILTER:-.}
mkdir -p "$OUT"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD/..} CCACHE_NOHASHDIR=true
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTP_BUILD_BENCH=ON
cmake --build "$BUILD" -j"$JOBS" --target cluster_bench
"$BUILD/bench/cluster/cluster_bench" --benchmark_filter="$FILTER" --benchmark_out="$OUT/cluster.json" \
  --benchmark_out_format=json
