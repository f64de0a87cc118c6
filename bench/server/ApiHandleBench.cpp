// One lobby request through the API's handler on the calling thread, without TLS or sockets: what the logic
// thread spends on it. tableList is the cheapest request that names a player (a read, no write), so it shows the
// largest share any per-request check can take.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "BenchServerFolder.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"
#include "server/api/ApiService.h"
#include "server/api/Clock.h"
#include "server/api/LocalTableDirectory.h"
#include "server/api/ServerConfig.h"
#include "server/api/SimulatedStore.h"
#include "server/db/SqlAccountStore.h"

namespace {

using namespace tp::server;
using nlohmann::json;

// The API with its account store, table directory, receipts and clock, but no network. The api
// member is declared last so that it is destroyed first, before the services it was given.
struct Lobby {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "teenpatti-bench-api";
    ServerConfig config;
    std::unique_ptr<SqlAccountStore> store;
    std::unique_ptr<LocalTableDirectory> tables;
    std::unique_ptr<SimulatedStore> receipts;
    SystemClock clock;
    std::unique_ptr<ApiService> api;

    Lobby() {
        // Must come first: the database path, the store key and the AES keys used below are all
        // read from this config.
        config = bench::FreshServerFolder(dir);
        std::string error;
        store = SqlAccountStore::Open(config.database.string(), &error);
        // Open signals failure with a null store, so the error text is thrown before anything
        // dereferences it.
        if (!store) throw std::runtime_error(error);
        tables = std::make_unique<LocalTableDirectory>("127.0.0.1", std::vector<std::string>{"8444"}, "wss");
        receipts = std::make_unique<SimulatedStore>(config.storeKey);
        api = std::make_unique<ApiService>(config, ApiService::Services{*store, *tables, clock, *receipts});
    }
    // Seals a payload as the id parameter: JSON text, then AES-CBC, then Base64, giving
    // "/tableList?id=..." for tableList.
    std::string Target(const std::string& endpoint, const json& payload) const {
        return "/" + endpoint + "?id=" + tp::Base64::Encode(*tp::AesCbc::Encrypt(config.aesKey, config.aesIv, payload.dump()));
    }
    // Undoes the sealing in reverse order; json::parse throws if the decrypted text is not JSON.
    json Answer(const HttpAnswer& answer) const {
        return json::parse(*tp::AesCbc::Decrypt(config.aesKey, config.aesIv, *tp::Base64::Decode(answer.body)));
    }
};

void BM_TableListHandled(benchmark::State& state) {
    Lobby lobby;
    const std::string device = "bench-api-device";
    // The login runs once, untimed, to obtain the player id that the timed request must name.
    auto login = lobby.Answer(lobby.api->Handle({"GET",
                                                 lobby.Target("onUserLogin", {{"playerId", device},
                                                                              {"type_facebook", "false"},
                                                                              {"name", device},
                                                                              {"deviceId", device}}),
                                                 "", "", "127.0.0.1"}));
    json payload = {{"playerId", login["response"]["playerId"]}};
    // A server that answers a session token wants it back.
    if (login["response"].contains("sessionToken")) payload["sessionToken"] = login["response"]["sessionToken"];
    // Sealed once outside the loop, so the client's encryption is not timed and each iteration
    // handles the same request.
    const HttpRequest request{"GET", lobby.Target("tableList", payload), "", "", "127.0.0.1"};
    for (auto _ : state) {
        auto answer = lobby.api->Handle(request);
        // Using the body's address keeps the compiler from dropping the answer as unused.
        benchmark::DoNotOptimize(answer.body.data());
    }
    // A refusal could be quicker than a real answer and make the figure meaningless, so one more
    // untimed call checks the result. A missing status reads as empty and counts as refused.
    if (lobby.Answer(lobby.api->Handle(request)).value("status", "") != "success") state.SkipWithError("refused");
}

BENCHMARK(BM_TableListHandled)->Unit(benchmark::kMicrosecond);

}  // namespace
