// Logins and slots spins against a real server on loopback: 64 clients, each on its own kept-alive TLS
// connection, as fast as the server answers. Reports requests per second and the p50 / p99 latency.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BenchServerFolder.h"
#include "TlsClient.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"
#include "server/api/Logger.h"
#include "server/api/SessionToken.h"
#include "server/app/ServerApp.h"

namespace {

using namespace tp::server;
using nlohmann::json;

constexpr int CLIENTS = 64;
constexpr int REQUESTS_PER_CLIENT = 150;

class SilentLogger : public Logger {
public:
    void Write(std::string_view) override {}
};

struct Server {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "teenpatti-bench-server";
    ServerConfig config;
    SilentLogger log;
    std::unique_ptr<ServerApp> app;

    Server() {
        config = bench::FreshServerFolder(dir);
        config.apiPort = 0;
        config.networkThreads = 4;
        config.maxConnectionsPerAddress = 1024;
        config.requestsPerSecond = 1e9;
        config.requestBurst = 1e9;
        config.startChips = 1000000000000000;
        std::string error;
        app = ServerApp::Create(config, {nullptr, &log}, &error);
        if (!app) throw std::runtime_error(error);
        app->RunInBackground();
    }
    std::string Seal(const json& payload) const {
        return tp::Base64::Encode(*tp::AesCbc::Encrypt(config.aesKey, config.aesIv, payload.dump()));
    }
    // The player id and session token of a login answer.
    std::pair<std::string, std::string> Session(const std::string& body) const {
        auto plain = tp::AesCbc::Decrypt(config.aesKey, config.aesIv, *tp::Base64::Decode(body));
        auto response = json::parse(*plain)["response"];
        return {response["playerId"].get<std::string>(), response.value("sessionToken", "")};
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

json Login(const std::string& device) {
    return {{"playerId", device}, {"type", device},          {"type_facebook", "false"}, {"deviceType", "Android"},
            {"notificationID", "123"}, {"name", device}, {"deviceId", device}};
}

// Runs CLIENTS threads of REQUESTS_PER_CLIENT requests each; `target(client)` gives each client's request.
void RunLoad(benchmark::State& state, const std::function<std::string(int client)>& makeTarget) {
    Server& server = TheServer();
    std::vector<double> latencies;
    std::int64_t requests = 0, failures = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::string> targets;
        for (int c = 0; c < CLIENTS; ++c) targets.push_back(makeTarget(c));
        std::vector<std::vector<double>> perClient(CLIENTS);
        std::atomic<int> failed{0};
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < CLIENTS; ++c)
            threads.emplace_back([&, c] {
                tp::server::test::TlsClient client(server.app->Port(), server.dir / "ca.crt");
                if (!client.Connect()) ++failed;
                ++ready;
                while (!go) std::this_thread::yield();
                for (int i = 0; i < REQUESTS_PER_CLIENT; ++i) {
                    auto start = std::chrono::steady_clock::now();
                    auto response = client.Get(targets[c]);
                    auto end = std::chrono::steady_clock::now();
                    if (response.status != 200) ++failed;
                    perClient[c].push_back(std::chrono::duration<double, std::milli>(end - start).count());
                }
            });
        while (ready < CLIENTS) std::this_thread::yield();
        auto start = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : threads) t.join();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += elapsed;
        for (auto& v : perClient) latencies.insert(latencies.end(), v.begin(), v.end());
        requests += CLIENTS * REQUESTS_PER_CLIENT;
        failures += failed;
        state.SetIterationTime(elapsed);
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[std::size_t(q * (latencies.size() - 1))]; };
    state.counters["req_per_s"] = benchmark::Counter(double(requests) / seconds);
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["failures"] = double(failures);
    state.counters["connections"] = CLIENTS;
}

void BM_Logins(benchmark::State& state) {
    Server& server = TheServer();
    RunLoad(state, [&](int client) { return "/onUserLogin?id=" + server.Seal(Login("bench-login-" + std::to_string(client))); });
}

void BM_SlotsSpins(benchmark::State& state) {
    Server& server = TheServer();
    std::vector<std::pair<std::string, std::string>> players;
    tp::server::test::TlsClient setup(server.app->Port(), server.dir / "ca.crt");
    for (int c = 0; c < CLIENTS; ++c)
        players.push_back(server.Session(
            setup.Get("/onUserLogin?id=" + server.Seal(Login("bench-slots-" + std::to_string(c)))).body));
    RunLoad(state, [&](int client) {
        return "/getSlots?id=" + server.Seal({{"playerId", players[client].first},
                                              {"amount", "1000000"},
                                              {"sessionToken", players[client].second}});
    });
}

// The check itself, as every player-bound request makes it: hash the presented token, compare in constant time.
void BM_SessionTokenCheck(benchmark::State& state) {
    SessionToken sessions;
    const std::string token = *SessionToken::Make();
    const std::string stored = sessions.Hash(token);
    for (auto _ : state)
        benchmark::DoNotOptimize(sessions.Judge(stored, 0, token, 60, 604800));
}

BENCHMARK(BM_SessionTokenCheck);
BENCHMARK(BM_Logins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotsSpins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
