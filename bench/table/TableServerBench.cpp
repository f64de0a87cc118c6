// Tables with a person at each, on the whole server: ServerApp as it runs in production (the account database
// with its full sync, the lobby API, the table server and its bots on one logic thread, production bot and game
// timings), and a person at every table: a real TLS Socket.IO connection (table_people, a process of its own so
// its connections do not count against the server's open files) that joins the table, reads every message and
// stakes at each turn. The figure is the time from a person's stake to its broadcast reaching that person, first
// with the lobby idle, then with the lobby saturated by durable writes (64 TLS connections of logins that change
// the row and slots spins, from two lobby_load processes, so that the load's own clients do not run in the
// server's process). On the shared 15-core development machine, before the lobby and the tables were
// parted: 1,000 tables p99 1.9 ms idle, 44 ms saturated; 10,000 tables p99 0.42-0.51 s idle, 0.40-0.43 s
// saturated, with about 20,000 samples a phase (the tables' once-a-second bot top-up scanned every table for every
// bot). With seats, room and reservations indexed and the tick's checks in slices: 1,000 tables p99 1.6 ms idle,
// 1.7-2.4 ms saturated; 10,000 tables p99 3.3 ms idle, 5.3-5.8 ms saturated (26,000 and 30,600 samples), where the
// lobby's requests take most of the shared logic thread. With the load's clients moved out of the server's process
// and the tables thread's own work in 64 slices: 10,000 tables p99 4.3-5.7 ms idle, 6.8-10.1 ms saturated (each
// slice's database reads took milliseconds while the lobby wrote); in 512 slices: 2.8-3.1 ms idle, 3.1-7.3 ms
// saturated (median 5.0), 26,000 and 30,700 samples a phase, with other work on the machine (load 5-12).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "BenchServerFolder.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/LobbyLoad.h"
#include "server/api/Logger.h"
#include "server/api/LogicLoop.h"
#include "server/app/ServerApp.h"
#include "server/app/TableServer.h"
#include "server/table/LiveTableDirectory.h"
#include "server/table/Table.h"
#include "server/table/TableManager.h"

namespace tp::server {
namespace {

using namespace std::chrono_literals;
using bench::LobbyLoad;

constexpr auto WARM_UP = 20s;  // every table past its bots' join and first deal
constexpr auto PHASE = 30s;
constexpr int API_CLIENTS = 64;

// Keeps the start-up lines; the tables' own lines would only cost time.
class StartLogger : public Logger {
public:
    void Write(std::string_view line) override {
        if (line.find("listening") != std::string_view::npos) {
            std::lock_guard lock(mutex_);
            lines_ += std::string(line) + "\n";
        }
    }
    std::string Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::string lines_;
};

// Runs `work` on the tables' thread, the only one that may touch their objects.
void OnTables(ServerApp& app, const std::function<void()>& work) {
    std::promise<void> done;
    app.TableSide().Loop().Post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

std::uint64_t GamesPlayed(ServerApp& app) {
    std::uint64_t games = 0;
    OnTables(app, [&] {
        for (const auto& t : app.TableSide().Manager().Tables())
            games += t->GamesPlayed();
    });
    return games;
}

struct Phase {
    double samples = 0, p50 = -1, p99 = -1, max = -1, refused = 0;
};

// "PHASE name samples p50 p99 max refused" lines, then "OPEN n": the connections still open at the end.
std::map<std::string, Phase> ReadPhases(bench::ChildProcess& people, double* open) {
    std::map<std::string, Phase> phases;
    while (auto line = people.ReadLine(60s)) {
        std::istringstream in(*line);
        std::string word, name;
        Phase p;
        if (in >> word >> name >> p.samples >> p.p50 >> p.p99 >> p.max >> p.refused && word == "PHASE")
            phases[name] = p;
        if (line->rfind("OPEN ", 0) == 0) {
            *open = std::stod(line->substr(5));
            break;
        }
    }
    return phases;
}

// One lobby_load child: signed in and waiting once Ready, loading the lobby from Start to Finish.
class LoadChild {
public:
    struct Result {
        double requests = 0, failures = 0, seconds = 0, p99 = -1;
        double PerSecond() const { return seconds > 0 ? requests / seconds : 0; }
    };

    LoadChild(ServerApp& app, const std::filesystem::path& dir, const std::string& kind, int clients,
              const std::string& prefix)
        : child_(TP_LOBBY_LOAD, {dir.string(), std::to_string(app.Port()), kind, std::to_string(clients), prefix}) {}

    bool Ready() {
        auto line = child_.Started() ? child_.ReadLine(120s) : std::nullopt;
        return line && *line == "READY";
    }
    void Start() { child_.WriteLine("go"); }
    Result Finish() {
        child_.WriteLine("stop");
        Result r;
        while (auto line = child_.ReadLine(60s)) {
            std::istringstream in(*line);
            std::string word;
            if (in >> word >> r.requests >> r.failures >> r.seconds >> r.p99 && word == "RESULT") break;
        }
        child_.Wait();
        return r;
    }

private:
    bench::ChildProcess child_;
};

void TablesWithPeople(benchmark::State& state) {
    const int tables = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto dir = std::filesystem::temp_directory_path() / "teenpatti-bench-tables";
        ServerConfig config = bench::FreshServerFolder(dir);
        config.apiPort = 0;
        config.maxConnectionsPerAddress = 2 * tables + 1000;  // every person comes from 127.0.0.1
        config.addressSharePercent = 100;
        config.requestsPerSecond = 1e9;
        config.requestBurst = 1e9;
        config.startChips = 1000000000000000;
        // Two bots join each person (bots fill a table to three), with room for those between tables.
        config.botCount = tables * 5 / 2 + 100;
        StartLogger log;
        std::string error;
        auto app = ServerApp::Create(config, {nullptr, &log}, &error);
        if (!app) return state.SkipWithError(error.c_str());
        app->RunInBackground();
        std::cerr << log.Lines();

        const LobbyLoad::Target target{app->Port(), dir / "ca.crt", config.aesKey, config.aesIv};
        auto people = LobbyLoad(target, LobbyLoad::Kind::Logins, API_CLIENTS, "person").SignIn(tables);
        if (static_cast<int>(people.size()) != tables) return state.SkipWithError("the people could not sign in");
        // Each person's own table, its seat held for the person's connection as after a dropped link.
        std::vector<std::string> tbids(people.size());
        int seated = 0;
        OnTables(*app, [&] {
            for (std::size_t i = 0; i < people.size(); ++i) {
                tbids[i] = app->TableSide().Manager().OpenTable("limit", 1000).Id();
                seated += app->Tables().Seat(people[i].playerId, tbids[i]) ? 1 : 0;
            }
        });
        const auto jobs = dir / "people.txt";
        {
            std::ofstream out(jobs);
            for (std::size_t i = 0; i < people.size(); ++i)
                out << people[i].playerId << " " << people[i].token << " " << tbids[i] << "\n";
        }
        bench::ChildProcess crowd(TP_TABLE_PEOPLE, {dir.string(), std::to_string(app->TablePort()), jobs.string()});
        if (!crowd.Started()) return state.SkipWithError("table_people did not start");
        double connected = -1;
        if (auto line = crowd.ReadLine(300s); line && line->rfind("CONNECTED ", 0) == 0)
            connected = std::stod(line->substr(10));
        std::this_thread::sleep_for(WARM_UP);

        const auto gamesBefore = GamesPlayed(*app);
        crowd.WriteLine("idle");
        std::this_thread::sleep_for(PHASE);
        const auto gamesIdle = GamesPlayed(*app);

        // The lobby saturated: half the connections log in (changing the row), half spin. The load runs in
        // processes of its own, so its clients take no cores from the server's process.
        LoadChild logins(*app, dir, "logins", API_CLIENTS / 2, "busy-login");
        LoadChild spins(*app, dir, "spins", API_CLIENTS / 2, "busy-spin");
        if (!logins.Ready() || !spins.Ready()) return state.SkipWithError("lobby_load did not get ready");
        crowd.WriteLine("busy");
        logins.Start();
        spins.Start();
        std::this_thread::sleep_for(PHASE);
        crowd.WriteLine("");
        const auto loginResult = logins.Finish();
        const auto spinResult = spins.Finish();
        const auto gamesBusy = GamesPlayed(*app);
        crowd.CloseInput();
        double openAtEnd = -1;
        auto phases = ReadPhases(crowd, &openAtEnd);
        crowd.Wait();

        const double seconds = std::chrono::duration<double>(PHASE).count();
        state.counters["tables"] = tables;
        state.counters["people_seated"] = seated;
        state.counters["people_connected"] = connected;
        state.counters["people_open_at_end"] = openAtEnd;
        for (const auto& [name, p] : phases) {
            state.counters[name + "_samples"] = p.samples;
            state.counters[name + "_p50_ms"] = p.p50;
            state.counters[name + "_p99_ms"] = p.p99;
            state.counters[name + "_max_ms"] = p.max;
            state.counters[name + "_refused"] = p.refused;
        }
        state.counters["idle_games_per_s"] = static_cast<double>(gamesIdle - gamesBefore) / seconds;
        state.counters["busy_games_per_s"] = static_cast<double>(gamesBusy - gamesIdle) / seconds;
        state.counters["busy_api_logins_per_s"] = loginResult.PerSecond();
        state.counters["busy_api_spins_per_s"] = spinResult.PerSecond();
        state.counters["busy_api_login_p99_ms"] = loginResult.p99;
        state.counters["busy_api_spin_p99_ms"] = spinResult.p99;
        state.counters["busy_api_failures"] = loginResult.failures + spinResult.failures;
        app->Stop();
        app.reset();
    }
}

BENCHMARK(TablesWithPeople)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tp::server
