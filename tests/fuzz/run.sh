#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs the answer reader for N seconds (default 60).
# Usage: tests/fuzz/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build/fuzz"
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target core_answer_fuzz
corpus="$build/corpus"
mkdir -p "$corpus"
# Seeds: plain answers of every kind (road 1).
printf '\x01{"status":"success","response":{"chips":"100","slotRewards":{"slotPair":"2x"}}}' >"$corpus/seed-player"
printf '\x01{"status":"success","responseMessage":"play_chaal","response":[{"playerId":"p","MMmode":1,"cards":[{"rank":"A","type":"spade","var":1}]}]}' >"$corpus/seed-table"
printf '\x01{"Store":"GooglePlay","Payload":"{\\"orderId\\":\\"x\\"}"}' >"$corpus/seed-store"
printf '\x02{"playerId":"p1"}' >"$corpus/seed-roundtrip"
cd "$build"
exec ./core_answer_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@" "$corpus"
