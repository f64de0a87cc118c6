// How many tables with bots the table server holds on one machine while an action still reaches the players
// within 50 ms (p99): the real Socket.IO endpoint over TLS on 127.0.0.1, the gateway, the tables on one logic
// thread with the steady clock. Background tables seat five bots and play without pause (no human to wait for);
// a few probe tables each seat one human client, whose chaal is timed from its emit to the broadcast of it.
// Balances are in memory here, so the database's cost is not part of the figure. On the shared 15-core
// development machine: p99 6 ms with 24,000 tables, 56 ms with 32,000, 530 ms with 64,000.
#include "core/EncDec.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/net/SocketIoClient.h"
#include "server/api/LogicLoop.h"
#include "server/api/PayloadCipher.h"
#include "server/app/InitCommand.h"
#include "server/net/SocketIoServer.h"
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/BotPool.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/QueuePump.h"
#include "server/table/SocketIoTableGateway.h"
#include "server/table/SteadyTimerService.h"
#include "server/table/TableManager.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace tp::server {
namespace {

using json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int PROBES = 32;
constexpr auto MEASURE = 10s;
constexpr const char* KEY = "0123456789abcdef0123456789abcdef";
constexpr const char* IV = "abcdef9876543210";

std::filesystem::path Certificates() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "tp-table-bench";
        std::ostringstream out;
        std::string error;
        InitCommand::Run(d, 8443, out, &error);
        return d;
    }();
    return dir;
}

// The table side, composed as the server composes it.
struct Rig {
    LogicLoop logic;
    PayloadCipher cipher{KEY, IV};
    MainThreadQueue inbox;
    SteadyTimerService timers{[this](std::function<void()> task) { logic.Post(std::move(task)); }};
    MemoryBalanceStore balances;
    ShuffledDeckSource decks{7};
    std::unique_ptr<BotPool> bots;
    std::unique_ptr<SocketIoTableGateway> gateway;
    std::unique_ptr<TableManager> manager;
    std::unique_ptr<SocketIoServer> socket;
    std::unique_ptr<QueuePump> pump;
    std::uint16_t port = 0;

    explicit Rig(int botCount) {
        std::vector<PlayerInfo> pool;
        for (int i = 0; i < botCount; ++i) {
            pool.push_back(PlayerInfo{"bot" + std::to_string(i), "Bot", "-1", "", false});
            balances.SetBalance(pool.back().playerId, Balance{int64_t{1} << 50, 1 << 20});
        }
        bots = std::make_unique<BotPool>(std::move(pool));
        SocketIoTableGateway::Services s;
        s.encrypt = [this](const std::string& p) { return cipher.Encrypt(p); };
        s.decrypt = [this](const std::string& t) { return cipher.Decrypt(t); };
        s.accounts = [](const std::string& id) -> std::optional<PlayerInfo> {
            return PlayerInfo{id, "Probe", "-1", "", false};
        };
        s.assigned = [](const std::string&, const std::string&) { return true; };
        gateway = std::make_unique<SocketIoTableGateway>(std::move(s));
        manager = std::make_unique<TableManager>(timers, *gateway, balances, decks, bots.get(),
                                                 [](const std::string& type, int64_t boot) {
                                                     TableConfig c = TableConfig::ForType(type, boot);
                                                     c.botsStayWithoutHumans = true;
                                                     c.botJoinDelay = 0.1;
                                                     c.botFillTo = 3;
                                                     c.botMinDelay = 0.2;
                                                     c.botMaxDelay = 0.6;
                                                     c.startDelay = 0.5;
                                                     return c;
                                                 });
        gateway->Attach(*manager);
        SocketIoServerSettings settings;
        settings.certificateChainFile = (Certificates() / "server.crt").string();
        settings.privateKeyFile = (Certificates() / "server.key").string();
        settings.maxConnectionsPerAddress = 1000;
        socket = std::make_unique<SocketIoServer>(inbox, *gateway, settings);
        port = socket->Start("127.0.0.1", 0);
        pump = std::make_unique<QueuePump>(inbox, [this](std::function<void()> t) { logic.Post(std::move(t)); },
                                           std::chrono::microseconds(250));
        logic.RunInBackground();
    }
    ~Rig() {
        socket->Stop();
        pump->Stop();
        timers.Stop();
        OnLogic([&] { manager.reset(); });
        logic.Stop();
    }
    void OnLogic(const std::function<void()>& work) {
        std::promise<void> done;
        logic.Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

// A human at a probe table: looks at the cards once dealt, then always stakes, and times each stake.
struct Probe {
    std::string id;
    MainThreadQueue queue;
    std::unique_ptr<SocketIoClient> client;
    bool open = false;
    SteadyClock::time_point sent;
    bool waiting = false;
    std::vector<double>* samples = nullptr;

    Probe(std::string playerId, std::vector<double>* out) : id(std::move(playerId)), samples(out) {
        SocketIoClient::Settings settings;
        settings.extraCaFile = (Certificates() / "ca.crt").string();
        client = std::make_unique<SocketIoClient>(queue, settings);
        client->OnStateChange([this](SocketIoClient::State s) { open = s == SocketIoClient::State::Open; });
        client->On("tableResponse", [this](const json& payload) { OnMessage(payload); });
    }
    void Emit(const std::string& event, const json& body = nullptr) {
        if (body.is_null()) return client->Emit(event);
        client->Emit(event, json{{"data", *EncDec::AESEncrypt(body.dump(), KEY, IV)}});
    }
    void OnMessage(const json& payload) {
        auto plain = EncDec::AESDecrypt(payload.value("data", ""), KEY, IV);
        if (!plain) return;
        auto m = json::parse(*plain, nullptr, false);
        const std::string kind = m.value("responseMessage", "");
        const bool mine = m.contains("response") && !m["response"].empty() &&
                          m["response"][0].value("playerId", "") == id;
        if (kind == "start_game") Emit("view_cards");
        if (kind == "play_chaal" && mine && waiting) {
            waiting = false;
            samples->push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count());
        }
        if (kind == "user_turn" && mine) {
            sent = SteadyClock::now();
            waiting = true;
            Emit("play_chaal", {{"multiplier", "1"}});
        }
    }
};

void TablesHeld(benchmark::State& state) {
    const int background = static_cast<int>(state.range(0));
    std::vector<double> samples;
    uint64_t games = 0;
    for (auto _ : state) {
        Rig rig(background * 5 + PROBES * 3);
        rig.OnLogic([&] {
            for (int t = 0; t < background; ++t) {
                Table& table = rig.manager->OpenTable("limit", 100);
                for (int b = 0; b < 5; ++b) {
                    auto bot = rig.bots->Take();
                    if (bot) table.SeatBot(*bot);
                }
            }
        });
        std::vector<std::unique_ptr<Probe>> probes;
        for (int p = 0; p < PROBES; ++p) {
            auto probe = std::make_unique<Probe>("probe" + std::to_string(p), &samples);
            rig.balances.SetBalance(probe->id, Balance{int64_t{1} << 50, 0});
            std::string tbid;
            rig.OnLogic([&] { tbid = rig.manager->OpenTable("limit", 100).Id(); });
            probe->client->Connect("wss://127.0.0.1:" + std::to_string(rig.port) + "/socket.io/?EIO=4&transport=websocket");
            const auto limit = SteadyClock::now() + 10s;
            while (!probe->open && SteadyClock::now() < limit) {
                probe->queue.Drain();
                std::this_thread::sleep_for(1ms);
            }
            probe->Emit("play", {{"tbid", tbid}, {"playerId", probe->id}, {"type", "limit"},
                                 {"tblBootedAmount", "100"}});
            probes.push_back(std::move(probe));
        }
        uint64_t gamesBefore = 0;
        rig.OnLogic([&] {
            for (const auto& t : rig.manager->Tables())
                gamesBefore += t->GamesPlayed();
        });
        const auto end = SteadyClock::now() + MEASURE;
        while (SteadyClock::now() < end) {
            size_t ran = 0;
            for (auto& p : probes)
                ran += p->queue.Drain();
            if (ran == 0) std::this_thread::sleep_for(200us);
        }
        rig.OnLogic([&] {
            for (const auto& t : rig.manager->Tables())
                games += t->GamesPlayed();
        });
        games -= gamesBefore;
        int opened = 0;
        for (auto& p : probes) opened += p->open ? 1 : 0;
        size_t seated = 0;
        rig.OnLogic([&] { seated = rig.gateway->PlayerCount(); });
        state.counters["probes_open"] = opened;
        state.counters["probes_seated"] = static_cast<double>(seated);
        for (auto& p : probes)
            p->client->Close();
        probes.clear();
    }
    std::sort(samples.begin(), samples.end());
    auto pct = [&](double q) {
        return samples.empty() ? -1.0 : samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
    };
    state.counters["tables"] = background + PROBES;
    state.counters["samples"] = static_cast<double>(samples.size());
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = samples.empty() ? -1.0 : samples.back();
    state.counters["games/s"] = static_cast<double>(games) / std::chrono::duration<double>(MEASURE).count();
}

BENCHMARK(TablesHeld)->Arg(0)->Arg(8000)->Arg(16000)->Arg(24000)->Arg(32000)->Iterations(1)->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tp::server
