/*
 * Times AES-CBC and Base64 on one made-up JSON answer of about 2 KB, first chained together in
 * each direction and then each step alone, so the cost of a chain can be split between its two
 * parts. Each benchmark prepares its input before its timed loop, which leaves only the codec
 * calls inside the measurement.
 */
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

#include <benchmark/benchmark.h>

namespace {

// 32 characters, the length of an AES-256 key; the IV below has 16 because CBC needs exactly one
// block.
const std::string KEY = "0123456789abcdef0123456789abcdef";
const std::string IV = "fedcba9876543210";

// About 2 KB of a table answer.
std::string TwoKilobyteJson() {
    std::string json = R"({"status":"success","responseMessage":"play_chaal","data":[)";
    int seat = 0;
    // The size is tested before an entry is added, so the text ends a little past 2000 bytes;
    // callers use plain.size() instead of assuming a length.
    while (json.size() < 2000) {
        json += R"({"playerId":"5f1c2a9e7b)" + std::to_string(seat) + R"(","seat":")" + std::to_string(seat % 5) +
                R"(","chips":"125000000","name":"Player )" + std::to_string(seat) + R"(","isBlind":"1"},)";
        ++seat;
    }
    // Every entry ends in a comma, so the last one is overwritten to close the array and keep the
    // JSON valid.
    json.back() = ']';
    json += "}";
    return json;
}

void BM_EncryptToBase64(benchmark::State& state) {
    const std::string plain = TwoKilobyteJson();
    for (auto _ : state) {
        auto text = tp::Base64::Encode(*tp::AesCbc::Encrypt(KEY, IV, plain));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_EncryptToBase64)->Unit(benchmark::kMicrosecond);

void BM_DecryptFromBase64(benchmark::State& state) {
    const std::string plain = TwoKilobyteJson();
    const std::string text = tp::Base64::Encode(*tp::AesCbc::Encrypt(KEY, IV, plain));
    for (auto _ : state) {
        auto back = tp::AesCbc::Decrypt(KEY, IV, *tp::Base64::Decode(text));
        benchmark::DoNotOptimize(back);
    }
    // Counts plain bytes, not the longer Base64 text, so the rate compares directly with the
    // encrypting direction.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_DecryptFromBase64)->Unit(benchmark::kMicrosecond);

void BM_EncryptOnly(benchmark::State& state) {
    const std::string plain = TwoKilobyteJson();
    for (auto _ : state) benchmark::DoNotOptimize(tp::AesCbc::Encrypt(KEY, IV, plain));
}
BENCHMARK(BM_EncryptOnly)->Unit(benchmark::kMicrosecond);

void BM_DecryptOnly(benchmark::State& state) {
    const std::string cipher = *tp::AesCbc::Encrypt(KEY, IV, TwoKilobyteJson());
    for (auto _ : state) benchmark::DoNotOptimize(tp::AesCbc::Decrypt(KEY, IV, cipher));
}
BENCHMARK(BM_DecryptOnly)->Unit(benchmark::kMicrosecond);

void BM_Base64Encode(benchmark::State& state) {
    const std::string cipher = *tp::AesCbc::Encrypt(KEY, IV, TwoKilobyteJson());
    for (auto _ : state) benchmark::DoNotOptimize(tp::Base64::Encode(cipher));
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMicrosecond);

void BM_Base64Decode(benchmark::State& state) {
    // Encodes real ciphertext once, so the loop decodes text of the length a sealed answer has.
    const std::string text = tp::Base64::Encode(*tp::AesCbc::Encrypt(KEY, IV, TwoKilobyteJson()));
    for (auto _ : state) benchmark::DoNotOptimize(tp::Base64::Decode(text));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMicrosecond);

}  // namespace
