// The answer path of the session core: the payload cipher on a 2 KB JSON text and the mapping of a table message.
#include "core/EncDec.h"
#include "core/TableResponseData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

const std::string KEY = "bench-key-0123456789abcdefghijkl";  // 32 ASCII characters, benchmark only
const std::string IV = "bench-iv-0123456";                   // 16

// A table message of `entries` full entries (every one of the 47 keys, three cards each).
std::string TableMessage(int entries) {
    nlohmann::json response = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        nlohmann::json entry = nlohmann::json::object();
        std::apply(
            [&](const auto&... field) { ((entry[field.name] = std::string(field.name) + std::to_string(i)), ...); },
            tp::TableResponseDataResponse::Fields());
        entry["MMmode"] = 0;
        entry["cards"] = {{{"rank", "A"}, {"type", "spade"}},
                          {{"rank", "K"}, {"type", "heart"}},
                          {{"rank", "2"}, {"type", "club"}, {"var", "1"}}};
        response.push_back(entry);
    }
    nlohmann::json message = {{"status", "success"},
                              {"responseMessage", "new_players_connected"},
                              {"popupMessageTitle", ""},
                              {"popupMessageBody", ""},
                              {"response", response}};
    return message.dump();
}

// A JSON answer padded with white space to exactly 2048 bytes.
std::string TwoKilobyteJson() {
    std::string text = TableMessage(1);
    text.resize(2048, ' ');
    return text;
}

void BM_Encrypt2KB(benchmark::State& state) {
    tp::EncDec cipher(KEY, IV);
    std::string plain = TwoKilobyteJson();
    for (auto _ : state) {
        auto encrypted = cipher.Encrypt(plain);
        benchmark::DoNotOptimize(encrypted);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Encrypt2KB)->Unit(benchmark::kMicrosecond);

void BM_Decrypt2KB(benchmark::State& state) {
    tp::EncDec cipher(KEY, IV);
    std::string encrypted = *cipher.Encrypt(TwoKilobyteJson());
    for (auto _ : state) {
        auto decrypted = cipher.Decrypt(encrypted);
        benchmark::DoNotOptimize(decrypted);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_Decrypt2KB)->Unit(benchmark::kMicrosecond);

void BM_MapTableResponseFiveEntries(benchmark::State& state) {
    std::string text = TableMessage(5);
    for (auto _ : state) {
        auto message = tp::TableResponseData::CreateFromJSON(text);
        benchmark::DoNotOptimize(message);
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_MapTableResponseFiveEntries)->Unit(benchmark::kMicrosecond);

// The whole answer road of a table message: decrypt, then map.
void BM_DecryptAndMapFiveEntries(benchmark::State& state) {
    tp::EncDec cipher(KEY, IV);
    std::string encrypted = *cipher.Encrypt(TableMessage(5));
    for (auto _ : state) {
        auto plain = cipher.Decrypt(encrypted);
        auto message = tp::TableResponseData::CreateFromJSON(*plain);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_DecryptAndMapFiveEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
