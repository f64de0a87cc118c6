// The server past one machine, measured on this one: durable lobby writes (logins that change the row, slots spins)
// through one API process and through two behind HAProxy, on a PostgreSQL server that syncs every commit, beside
// the single SQLite process as the reference; then tables with bots and a person each, on one table process and on
// two, timed from a person's stake to its broadcast. Every process is a real teenpatti-server started from its own
// configuration (the same keys and certificates, as a cluster shares them), HAProxy runs in TCP mode with PROXY
// headers, and the people are table_people children that find their tables through the lobby as a client does.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TlsClient.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/LobbyLoad.h"
#include "bench/support/LobbyLoadRun.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"
#include "server/api/ServerConfig.h"
#include "server/app/InitCommand.h"
#include "support/PostgresTestCluster.h"

// Handed to posix_spawnp, so the processes started here inherit this program's environment.
extern char** environ;

namespace tp::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::LobbyLoad;
using nlohmann::json;

// Also the number of threads that FindTables runs, each with a client of its own.
constexpr int CLIENTS = 64;
constexpr int REQUESTS_PER_CLIENT = 150;
// Sizes the crowd, each process's configured capacity and its bots together. 4000 people give 4000
// * 5 / 2 + 100 = 10100 bots: 8000 to sit beside them and 2100 to spare.
constexpr int PEOPLE_PER_TABLE_PROCESS = 4000;
constexpr auto WARM_UP = 20s;  // every table past its bots' join and first deal
constexpr auto PHASE = 30s;
// The balancer connects from an address of its own, so that its PROXY headers are believed and nobody else's.
constexpr const char* BALANCER_SOURCE = "127.0.0.2";

// Binds to port 0, which makes the kernel choose an unused port, and reads the choice back with
// getsockname. The socket is closed before returning so that the server can bind the number
// itself.
std::uint16_t FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Probes with a real TCP connection that is closed at once without sending a byte, so the process
// under test sees a short, empty visit for each successful probe.
bool Accepts(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

// Polls about every 50 ms until something listens or the limit passes. The steady clock keeps the
// limit right even if the system time is changed meanwhile.
bool AwaitPort(std::uint16_t port, std::chrono::seconds limit = 30s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (Accepts(port)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// A server or balancer process, its output in a log file, ended with SIGTERM.
class Process {
public:
    // Descriptor 1 is opened on the log first and then duplicated onto 2, so both streams land in
    // one file; the other order would leave errors on the parent's stream. The argv pointers refer
    // into args, which outlives the spawn call. posix_spawnp searches PATH, which is how the bare
    // name "haproxy" is found. A failed spawn leaves pid_ at -1, so the destructor has nothing to
    // signal.
    Process(const std::vector<std::string>& args, const fs::path& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Waits without a time limit, so when the destructor returns the process is gone and reaped
    // and its ports and files are no longer in use.
    ~Process() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // A copy would signal and wait for the same pid a second time.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// What runs: `apis` API processes (behind HAProxy when `balanced`) and `tables` table processes on PostgreSQL, or
// one process of both roles on SQLite.
struct Layout {
    // Also names the folder under the temporary directory, which Build empties first, so two
    // layouts must not share a name.
    std::string name;
    bool postgres = true;
    // Must be at least 1 on PostgreSQL, since clients enter through the first API process. Without
    // PostgreSQL both process counts are ignored and one process is started.
    int apis = 1;
    bool balanced = false;
    int tables = 0;
};

// Starts a whole layout in its constructor and stops it in its destructor. Callers check Ok()
// before using the rest; after a failure Error() holds the reason, and whatever had already
// started is stopped with the object.
class Cluster {
public:
    explicit Cluster(const Layout& layout)
        : dir_(fs::temp_directory_path() / ("teenpatti-bench-cluster-" + layout.name)) {
        // Called from the body rather than the initialiser list, because Build writes members such
        // as error_ that are declared after ok_ and must be constructed by then.
        ok_ = Build(layout);
    }

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    const LobbyLoad::Target& Target() const { return target_; }
    const fs::path& Folder() const { return dir_; }
    const std::vector<std::uint16_t>& TablePorts() const { return tablePorts_; }

private:
    // Returns false so that Build can record the reason and leave in one statement.
    bool Fail(const std::string& error) {
        error_ = error;
        return false;
    }

    // Creates one base folder, copies and reconfigures it for each process, then starts them one
    // at a time, each having to accept connections before the next is set up. The balancer comes
    // last, when its backends are already listening.
    bool Build(const Layout& layout) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ostringstream out;
        std::string error;
        if (!InitCommand::Run(dir_ / "base", FreePort(), out, &error)) return Fail(error);
        std::string url;
        if (layout.postgres) {
            setenv("PG_FSYNC", "on", 1);  // durable, as the SQLite reference
            postgres_ = tp::test::PostgresTestCluster::Start(&error);
            if (!postgres_) return Fail(error);
            url = postgres_->NewDatabaseUrl();
        }
        std::vector<std::uint16_t> apiPorts;
        // API processes take the first indexes. One API and two table processes give p0 the role
        // "api" and p1 and p2 the role "tables"; on SQLite p0 alone is "both".
        const int processes = layout.postgres ? layout.apis + layout.tables : 1;
        for (int i = 0; i < processes; ++i) {
            const bool api = !layout.postgres || i < layout.apis;
            const std::uint16_t apiPort = FreePort(), tablePort = FreePort();
            const std::string role = layout.postgres ? (api ? "api" : "tables") : "both";
            fs::path folder = dir_ / ("p" + std::to_string(i));
            fs::copy(dir_ / "base", folder, fs::copy_options::recursive);
            if (!Configure(folder / "server.conf", role, url, apiPort, tablePort, "tables-" + std::to_string(i)))
                return Fail("cannot write " + (folder / "server.conf").string());
            processes_.push_back(std::make_unique<Process>(
                std::vector<std::string>{TP_SERVER, "--config", (folder / "server.conf").string()},
                folder / "server.log"));
            // The port awaited follows the role: a table process is probed on its table port, the
            // others on their API port.
            if (!AwaitPort(api ? apiPort : tablePort)) return Fail(role + " process " + std::to_string(i) + " did not start");
            if (api) apiPorts.push_back(apiPort);
            // The combined SQLite process belongs in both port lists.
            if (!api || !layout.postgres) tablePorts_.push_back(tablePort);
        }
        front_ = apiPorts.front();
        if (layout.balanced) {
            front_ = FreePort();
            std::ofstream cfg(dir_ / "haproxy.cfg");
            cfg << "global\n  maxconn 8000\ndefaults\n  mode tcp\n  timeout connect 5s\n  timeout client 120s\n"
                   "  timeout server 120s\nfrontend api\n  bind 127.0.0.1:"
                << front_ << "\n  default_backend apis\nbackend apis\n  balance roundrobin\n";
            // In TCP mode the balancer shares out connections, not requests: a client that keeps
            // its connection stays with one API process.
            for (std::size_t i = 0; i < apiPorts.size(); ++i)
                cfg << "  server api" << i << " 127.0.0.1:" << apiPorts[i] << " send-proxy-v2 source " << BALANCER_SOURCE
                    << "\n";
            // Closing flushes the text to disk before HAProxy is started to read it.
            cfg.close();
            // The -db option keeps HAProxy in the foreground, so the pid that was spawned is the
            // one that SIGTERM has to reach.
            processes_.push_back(std::make_unique<Process>(
                std::vector<std::string>{"haproxy", "-db", "-f", (dir_ / "haproxy.cfg").string()}, dir_ / "haproxy.log"));
            if (!AwaitPort(front_)) return Fail("haproxy did not start (see " + (dir_ / "haproxy.log").string() + ")");
        }
        // The keys are read back from p0, but they fit every process, since all folders are copies
        // of one base.
        auto config = ServerConfig::Load(dir_ / "p0" / "server.conf");
        if (!config.config) return Fail(config.error);
        target_ = {front_, dir_ / "p0" / "ca.crt", config.config->aesKey, config.config->aesIv};
        return true;
    }

    // Edits the copied server.conf in place: settings not named here stay as InitCommand wrote
    // them. Returns false if the file cannot be parsed or the output stream reports an error.
    static bool Configure(const fs::path& file, const std::string& role, const std::string& url, std::uint16_t apiPort,
                          std::uint16_t tablePort, const std::string& processId) {
        toml::table conf;
        try {
            conf = toml::parse_file(file.string());
        } catch (const toml::parse_error&) {
            return false;
        }
        // Finds a section or adds an empty one. A name that already exists must be a table,
        // because as_table() gives a null pointer for any other value.
        auto section = [&conf](const char* name) -> toml::table& {
            if (!conf.contains(name)) conf.insert(name, toml::table{});
            return *conf[name].as_table();
        };
        section("server").insert_or_assign("role", role);
        section("server").insert_or_assign("api_port", apiPort);
        section("server").insert_or_assign("network_threads", 4);
        // An empty url means SQLite, and the database section then stays as it was.
        if (!url.empty()) section("database").insert_or_assign("url", url);
        auto& limits = section("limits");
        // The limits are raised far above the load, so that the figures reflect the work and not
        // the server's throttling.
        limits.insert_or_assign("max_connections", 20000);
        limits.insert_or_assign("max_connections_per_address", 20000);
        limits.insert_or_assign("address_share_percent", 100);  // every load client comes from 127.0.0.1
        limits.insert_or_assign("requests_per_second", 1e9);
        limits.insert_or_assign("request_burst", 1e9);
        limits.insert_or_assign("trusted_proxies", toml::array{BALANCER_SOURCE});
        // 10^15 chips, a million million times the boot of 1000 that FindTables asks for, so
        // players do not run out in the middle of a run. The number needs 64 bits.
        section("game").insert_or_assign("start_chips", std::int64_t{1000000000000000});
        auto& tables = section("tables");
        tables.insert_or_assign("first_port", tablePort);
        tables.insert_or_assign("public_port", tablePort);
        // With one port per process, grouping people by port in BM_Tables is the same as grouping
        // them by process.
        tables.insert_or_assign("ports", 1);
        // Two bots join each person (bots fill a table to three), with room for those between tables.
        tables.insert_or_assign("bots", PEOPLE_PER_TABLE_PROCESS * 5 / 2 + 100);
        // The index makes the id unique within the cluster; API processes get one of the same
        // form.
        section("cluster").insert_or_assign("process_id", processId);
        section("cluster").insert_or_assign("capacity", PEOPLE_PER_TABLE_PROCESS);
        // Opening the file empties it, which is fine here because it has already been parsed in
        // full.
        std::ofstream out(file);
        out << conf << "\n";
        return static_cast<bool>(out);
    }

    fs::path dir_;
    std::unique_ptr<tp::test::PostgresTestCluster> postgres_;
    std::vector<std::unique_ptr<Process>> processes_;  // after the database: they stop first
    std::vector<std::uint16_t> tablePorts_;
    // Where clients connect: HAProxy's port when balanced, otherwise that of the first API
    // process.
    std::uint16_t front_ = 0;
    LobbyLoad::Target target_;
    bool ok_ = false;
    std::string error_;
};

// --- durable lobby writes

void RunLoad(benchmark::State& state, const Layout& layout, LobbyLoad::Kind kind, const std::string& prefix) {
    // Each run gets a fresh cluster and database, so rows written by one case cannot slow down or
    // help the next. Start-up lies outside the measurement.
    Cluster cluster(layout);
    if (!cluster.Ok()) return state.SkipWithError(cluster.Error().c_str());
    bench::MeasureLobbyLoad(state, cluster.Target(), kind, CLIENTS, REQUESTS_PER_CLIENT, prefix);
}

const Layout SQLITE_SINGLE{"sqlite-single", false, 1, false, 0};
const Layout PG_ONE_API{"pg-one-api", true, 1, false, 0};
// One API process behind the balancer separates the two effects: against PG_ONE_API it shows what
// HAProxy costs, against PG_TWO_APIS_BALANCED what the second process gains.
const Layout PG_ONE_API_BALANCED{"pg-one-api-haproxy", true, 1, true, 0};
const Layout PG_TWO_APIS_BALANCED{"pg-two-apis-haproxy", true, 2, true, 0};

void BM_Logins(benchmark::State& state, const Layout& layout) {
    RunLoad(state, layout, LobbyLoad::Kind::Logins, "bench-login");
}
void BM_Spins(benchmark::State& state, const Layout& layout) {
    RunLoad(state, layout, LobbyLoad::Kind::Spins, "bench-slots");
}

// The layout's name is used twice, as the label in the report and as the argument, giving names
// such as BM_Logins/SQLITE_SINGLE. The fixed count of 3 stops the library from choosing its own.
#define LOBBY_CASE(kind, layout)                                                                                  \
    BENCHMARK_CAPTURE(BM_##kind, layout, layout)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)
LOBBY_CASE(Logins, SQLITE_SINGLE);
LOBBY_CASE(Logins, PG_ONE_API);
LOBBY_CASE(Logins, PG_ONE_API_BALANCED);
LOBBY_CASE(Logins, PG_TWO_APIS_BALANCED);
LOBBY_CASE(Spins, SQLITE_SINGLE);
LOBBY_CASE(Spins, PG_ONE_API);
LOBBY_CASE(Spins, PG_ONE_API_BALANCED);
LOBBY_CASE(Spins, PG_TWO_APIS_BALANCED);

// --- tables

// Where the lobby seats one person: the table and the port of its process.
struct Seat {
    // Empty when the lobby gave no seat; BM_Tables leaves such people out.
    std::string tbid;
    std::uint16_t port = 0;
};

// Asks the lobby for a table for each person, from CLIENTS threads at once. Seat i belongs to
// person i, and the caller relies on that match.
std::vector<Seat> FindTables(const LobbyLoad::Target& target, const std::vector<LobbyLoad::Session>& people) {
    std::vector<Seat> seats(people.size());
    // Hands out the indexes. No two threads get the same one, and the vector keeps its size, so
    // each can write its own seats without a lock.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < CLIENTS; ++c)
        threads.emplace_back([&] {
            test::TlsClient client(target.port, target.caFile);
            for (std::size_t i = next++; i < people.size(); i = next++) {
                const std::string query = json{{"playerId", people[i].playerId}, {"type", "limit"},
                                               {"bootAmount", "1000"}, {"sessionToken", people[i].token}}
                                              .dump();
                auto answer =
                    client.Get("/findTable?id=" + Base64::Encode(*AesCbc::Encrypt(target.aesKey, target.aesIv, query)));
                auto raw = Base64::Decode(answer.body);
                // A failure at any stage, be it Base64, decryption or JSON, ends as a value that
                // is not an object, without an exception, and the check below skips that person.
                auto plain = raw ? AesCbc::Decrypt(target.aesKey, target.aesIv, *raw) : std::nullopt;
                auto record = plain ? json::parse(*plain, nullptr, false) : json();
                if (!record.is_object() || record.value("status", "") != "success") continue;
                const auto& table = record["response"];
                // The port arrives as text; a missing one becomes 0.
                seats[i] = {table.value("tbid", ""),
                            static_cast<std::uint16_t>(std::stoi(table.value("port", std::string("0"))))};
            }
        });
    for (auto& t : threads) t.join();
    return seats;
}

// The -1 marks a figure that was not reported, as 0 could be taken for a measured time.
struct Phase {
    double samples = 0, p50 = -1, p99 = -1, max = -1, refused = 0;
};

// "PHASE name samples p50 p99 max refused" lines until "OPEN n".
Phase ReadIdlePhase(bench::ChildProcess& people) {
    Phase phase;
    while (auto line = people.ReadLine(60s)) {
        std::istringstream in(*line);
        std::string word, name;
        // Parsed into a separate value, so a line that breaks off halfway cannot overwrite good
        // figures.
        Phase p;
        if (in >> word >> name >> p.samples >> p.p50 >> p.p99 >> p.max >> p.refused && word == "PHASE" && name == "idle")
            phase = p;
        if (line->rfind("OPEN ", 0) == 0) break;
    }
    return phase;
}

// Progress of a long run, on standard error.
void Say(const std::string& what) { std::cerr << "cluster_bench: " << what << std::endl; }

// Seats a crowd, lets it play and reports the delays as counters. The benchmark's own time covers
// the whole iteration, from starting the cluster to stopping it, so it is not the result to
// compare.
void BM_Tables(benchmark::State& state, const Layout& layout) {
    for (auto _ : state) {
        Cluster cluster(layout);
        if (!cluster.Ok()) return state.SkipWithError(cluster.Error().c_str());
        const int count = PEOPLE_PER_TABLE_PROCESS * layout.tables;
        Say(layout.name + ": signing in " + std::to_string(count) + " people");
        auto people = LobbyLoad(cluster.Target(), LobbyLoad::Kind::Logins, CLIENTS, "person").SignIn(count);
        // A smaller crowd would mean a lighter load and figures that cannot be compared, so the
        // run is given up.
        if (static_cast<int>(people.size()) != count) return state.SkipWithError("the people could not sign in");
        Say("finding their tables");
        auto seats = FindTables(cluster.Target(), people);
        // Holds indexes that are valid in both people and seats.
        std::map<std::uint16_t, std::vector<std::size_t>> byPort;
        std::map<std::string, int> tables;
        int seated = 0;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            if (seats[i].tbid.empty()) continue;
            byPort[seats[i].port].push_back(i);
            ++tables[seats[i].tbid];
            ++seated;
        }
        // Declared after the cluster, so the children are destroyed before the servers they are
        // connected to.
        std::vector<std::unique_ptr<bench::ChildProcess>> crowds;
        double connected = 0;
        for (const auto& [port, who] : byPort) {
            const auto jobs = cluster.Folder() / ("people-" + std::to_string(port) + ".txt");
            std::ofstream out(jobs);
            for (std::size_t i : who) out << people[i].playerId << " " << people[i].token << " " << seats[i].tbid << "\n";
            // The list must be complete on disk before the child that reads it starts.
            out.close();
            crowds.push_back(std::make_unique<bench::ChildProcess>(
                TP_TABLE_PEOPLE, std::vector<std::string>{(cluster.Folder() / "p0").string(), std::to_string(port),
                                                          jobs.string()}));
            // Waits up to 300 seconds for each crowd before starting the next, so connecting is
            // over before the warm-up begins. A child without this line adds 0, which shows as a
            // gap between people_seated and people_connected.
            if (auto line = crowds.back()->ReadLine(300s); line && line->rfind("CONNECTED ", 0) == 0)
                connected += std::stod(line->substr(10));
        }
        Say(std::to_string(static_cast<long>(connected)) + " people at " + std::to_string(tables.size()) +
            " tables; warming up");
        std::this_thread::sleep_for(WARM_UP);
        // Sent to all crowds in one go, so that they measure over the same stretch of time.
        // ReadIdlePhase looks for this very name.
        for (auto& crowd : crowds) crowd->WriteLine("idle");
        Say("measuring");
        std::this_thread::sleep_for(PHASE);
        Say("done; stopping the cluster");
        double samples = 0, p99 = 0, max = 0, refused = 0;
        for (auto& crowd : crowds) {
            crowd->WriteLine("");
            // Input is closed before the report is read, and the report is read before Wait, so a
            // child is not waited for while it still has output to deliver.
            crowd->CloseInput();
            const Phase p = ReadIdlePhase(*crowd);
            crowd->Wait();
            // The worst process's p99 is the cluster's: every table must hold it.
            samples += p.samples;
            // A crowd without a report brings -1, which leaves the starting 0 in place; a p99_ms
            // of 0 beside 0 samples therefore means that nothing was measured.
            p99 = std::max(p99, p.p99);
            max = std::max(max, p.max);
            refused += p.refused;
        }
        state.counters["table_processes"] = layout.tables;
        state.counters["tables"] = static_cast<double>(tables.size());
        state.counters["people_seated"] = seated;
        state.counters["people_connected"] = connected;
        state.counters["samples"] = samples;
        state.counters["p99_ms"] = p99;
        state.counters["max_ms"] = max;
        state.counters["refused"] = refused;
    }
}

const Layout PG_ONE_TABLE_PROCESS{"pg-one-table-process", true, 1, false, 1};
// Twice the people as well as twice the processes: 8000 against 4000, so the load on each process
// stays the same and a steady p99 means that the cluster scales.
const Layout PG_TWO_TABLE_PROCESSES{"pg-two-table-processes", true, 1, false, 2};
BENCHMARK_CAPTURE(BM_Tables, PG_ONE_TABLE_PROCESS, PG_ONE_TABLE_PROCESS)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// One iteration sleeps for 50 seconds in warm-up and measuring alone, and the load runs in other
// processes, so real time is reported instead of this process's CPU time.
BENCHMARK_CAPTURE(BM_Tables, PG_TWO_TABLE_PROCESSES, PG_TWO_TABLE_PROCESSES)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tp::server
