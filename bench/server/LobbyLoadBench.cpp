// Durable lobby writes against a real server on loopback: 64 clients, each on its own kept-alive TLS connection,
// as fast as the server answers. Every login changes the account's row and every spin stakes chips, so each
// request is a commit that reaches the disk. Side by side: a Node.js peer (durable_peer.js) that appends and syncs
// once per request, with its syncs as they come (concurrent) and one after the other (serial). On the shared
// development machine, with one commit and sync per request: about 4,900-6,200 logins/s and 5,000-6,300 spins/s
// (p99 14-23 ms); the Node.js peer 17,000-20,000/s concurrent, 2,600-2,800/s serial. Reports requests per
// second and the p50 / p99 latency.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "BenchServerFolder.h"
#include "bench/support/LobbyLoad.h"
#include "bench/support/LobbyLoadRun.h"
#include "server/api/Logger.h"
#include "server/api/SessionToken.h"
#include "server/app/ServerApp.h"
#include "tests/interop/NodeProcess.h"

namespace {

using namespace tp::server;
using bench::LobbyLoad;

constexpr int CLIENTS = 64;
constexpr int REQUESTS_PER_CLIENT = 150;

class SilentLogger : public Logger {
public:
    void Write(std::string_view) override {}
};

struct Server {
    std::filesystem::path dir;
    ServerConfig config;
    SilentLogger log;
    std::unique_ptr<ServerApp> app;

    // The accounts in the folder's SQLite file, or at `databaseUrl` (PostgreSQL) when given.
    explicit Server(const std::string& databaseUrl = {})
        : dir(std::filesystem::temp_directory_path() /
              (databaseUrl.empty() ? "teenpatti-bench-server" : "teenpatti-bench-server-postgres")) {
        config = bench::FreshServerFolder(dir);
        config.databaseUrl = databaseUrl;
        config.apiPort = 0;
        config.networkThreads = 4;
        config.maxConnectionsPerAddress = 1024;
        config.addressSharePercent = 100;  // every load client comes from 127.0.0.1
        config.requestsPerSecond = 1e9;
        config.requestBurst = 1e9;
        config.startChips = 1000000000000000;
        // TP_BENCH_WRITERS: the writer's lanes on PostgreSQL, to compare with one.
        if (const char* lanes = std::getenv("TP_BENCH_WRITERS")) config.databaseWriters = std::atoi(lanes);
        std::string error;
        app = ServerApp::Create(config, {nullptr, &log}, &error);
        if (!app) throw std::runtime_error(error);
        app->RunInBackground();
    }
    LobbyLoad::Target Target() const { return {app->Port(), dir / "ca.crt", config.aesKey, config.aesIv}; }
};

Server& TheServer() {
    static Server server;
    return server;
}

// bench/run-durable.sh starts a durable PostgreSQL cluster of its own and names its database here.
const char* PostgresUrl() {
    return std::getenv("TP_BENCH_DATABASE_URL");
}

Server& ThePostgresServer() {
    static Server server(PostgresUrl());
    return server;
}

// The Node.js peer on a certificate and keys of its own; `mode` is "concurrent" or "serial" (see the script).
struct NodePeer {
    std::filesystem::path dir;
    ServerConfig config;
    std::unique_ptr<tp::test::NodeProcess> node;
    std::uint16_t port = 0;

    explicit NodePeer(const std::string& mode)
        : dir(std::filesystem::temp_directory_path() / ("teenpatti-bench-node-peer-" + mode)) {
        config = bench::FreshServerFolder(dir);
        node = std::make_unique<tp::test::NodeProcess>(std::string(TP_SOURCE_DIR) + "/bench/server/durable_peer.js",
                                                       std::vector<std::string>{dir.string(), mode});
        for (int i = 0; i < 200 && port == 0 && !node->Exited(); ++i) {
            auto line = node->LineStartingWith("PORT ");
            if (!line.empty())
                port = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    LobbyLoad::Target Target() const { return {port, dir / "ca.crt", config.aesKey, config.aesIv}; }
};

NodePeer& ThePeer() {
    static NodePeer peer("concurrent");
    return peer;
}

NodePeer& TheSerialPeer() {
    static NodePeer peer("serial");
    return peer;
}

void RunLoad(benchmark::State& state, const LobbyLoad::Target& target, LobbyLoad::Kind kind,
             const std::string& prefix) {
    bench::MeasureLobbyLoad(state, target, kind, CLIENTS, REQUESTS_PER_CLIENT, prefix);
}

void BM_DurableLogins(benchmark::State& state) {
    RunLoad(state, TheServer().Target(), LobbyLoad::Kind::Logins, "bench-login");
}
void BM_DurableSpins(benchmark::State& state) {
    RunLoad(state, TheServer().Target(), LobbyLoad::Kind::Spins, "bench-slots");
}
void BM_PostgresLogins(benchmark::State& state) {
    if (!PostgresUrl()) return state.SkipWithError("TP_BENCH_DATABASE_URL names no PostgreSQL database");
    RunLoad(state, ThePostgresServer().Target(), LobbyLoad::Kind::Logins, "bench-login");
}
void BM_PostgresSpins(benchmark::State& state) {
    if (!PostgresUrl()) return state.SkipWithError("TP_BENCH_DATABASE_URL names no PostgreSQL database");
    RunLoad(state, ThePostgresServer().Target(), LobbyLoad::Kind::Spins, "bench-slots");
}
void BM_NodePeerLogins(benchmark::State& state) {
    RunLoad(state, ThePeer().Target(), LobbyLoad::Kind::Logins, "bench-login");
}
void BM_NodePeerSpins(benchmark::State& state) {
    RunLoad(state, ThePeer().Target(), LobbyLoad::Kind::Spins, "bench-slots");
}
void BM_NodeSerialPeerLogins(benchmark::State& state) {
    RunLoad(state, TheSerialPeer().Target(), LobbyLoad::Kind::Logins, "bench-login");
}
void BM_NodeSerialPeerSpins(benchmark::State& state) {
    RunLoad(state, TheSerialPeer().Target(), LobbyLoad::Kind::Spins, "bench-slots");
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
BENCHMARK(BM_DurableLogins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurableSpins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresLogins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresSpins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodePeerLogins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodePeerSpins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSerialPeerLogins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSerialPeerSpins)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
