#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for N seconds (default 60): the answer reader
# and the Socket.IO event reader.
# Usage: tests/fuzz/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build/fuzz"
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target core_answer_fuzz socketio_payload_fuzz

# Seeds of the answer reader: plain answers of every kind (road 1).
corpus="$build/corpus"
mkdir -p "$corpus"
printf '\x01{"status":"success","response":{"chips":"100","slotRewards":{"slotPair":"2x"}}}' >"$corpus/seed-player"
printf '\x01{"status":"success","responseMessage":"play_chaal","response":[{"playerId":"p","MMmode":1,"cards":[{"rank":"A","type":"spade","var":1}]}]}' >"$corpus/seed-table"
printf '\x01{"Store":"GooglePlay","Payload":"{\\"orderId\\":\\"x\\"}"}' >"$corpus/seed-store"
printf '\x02{"playerId":"p1"}' >"$corpus/seed-roundtrip"

# Seeds of the event reader: the data of "42" frames.
events="$build/corpus-socketio"
mkdir -p "$events"
printf '["play",{"playerId":"p1","seat":3,"amount":250,"blind":true}]' >"$events/seed-play"
printf '["chat",{"text":"h\\u00e9llo \\ud83d\\ude00","to":null,"n":-1.5e3}]' >"$events/seed-chat"
printf '["ping"]' >"$events/seed-bare"
printf '["x",[1,[2,[3,{"a":{"b":[18446744073709551615,-9223372036854775808,1e400]}}]]]]' >"$events/seed-deep"

cd "$build"
./core_answer_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@" "$corpus"
./socketio_payload_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@" "$events"
