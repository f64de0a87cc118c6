// Hostile load against a real server in a child process: table clients that stop reading, a flood of table events
// under the per-connection frame limit, and an HTTPS connection cap filled with slow headers and idle keep-alive
// connections. While each attack runs, a normal client logs in and joins a table again and again. Reports the
// server's peak RSS against the bound its limits set, and the normal client's login + join latency.
// Run each attack in its own process (--benchmark_filter=AttackFlood, ...): the server is forked from the benchmark
// before any other thread exists, and its RSS counts what it inherits, which is least in a fresh process.
// TP_ATTACK_LIMITS_OFF=1 runs the same attacks with the back-pressure and fair-share limits lifted.
#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "BenchServerFolder.h"
#include "TlsClient.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"
#include "server/api/Logger.h"
#include "server/app/ServerApp.h"
#include "tests/server/net/SocketIoTestPeers.h"

namespace {

using namespace tp::server;
using nlohmann::json;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int SLOW_READERS = 16;
constexpr int FLOODERS = 60;
constexpr int ATTACK_ADDRESSES = 8;
constexpr int WIDE_ATTACK_ADDRESSES = 32;
constexpr int CONNECTIONS_PER_ATTACK_ADDRESS = 128;  // the old per-address limit, which 8 addresses used to fill
constexpr auto ATTACK_TIME = 20s;
constexpr auto CHAT_PERIOD = 6ms;  // about 170 events a second, under the 200 frames a second a connection may send
// Slow readers say short lines, which every seat hears; flooders send long ones, far under the frame size limit,
// which the logic thread must decrypt and read before it refuses them as too long.
constexpr std::size_t SHORT_LINE = 100;
constexpr std::size_t LONG_LINE = 48 * 1024;
// What one connection costs the server besides its queues: TLS records, WebSocket and HTTP buffers.
constexpr double CONNECTION_OVERHEAD_MB = 0.25;

class SilentLogger : public Logger {
public:
    void Write(std::string_view) override {}
};

long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// The server in a child process, so its memory is measured alone; its ports come back through a pipe.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& name) {
        dir = std::filesystem::temp_directory_path() / ("teenpatti-attack-" + name);
        config = bench::FreshServerFolder(dir);
        config.apiPort = 0;
        config.firstTablePort = 0;
        config.networkThreads = 2;
        config.requestsPerSecond = 1e9;  // the attack is on connections and queues, not on the request rate
        config.requestBurst = 1e9;
        if (std::getenv("TP_ATTACK_LIMITS_OFF")) {
            // For comparison: the server as it was before these limits.
            config.tableSendQueueBytes = config.tableEventQueueBytes = config.tableEventQueueTotalBytes = 1ull << 40;
            config.addressSharePercent = 100;
            config.pressurePercent = 1000;  // never reached: nothing is pushed out
        }
        std::ifstream ca(dir / "ca.crt");
        caPem.assign(std::istreambuf_iterator<char>(ca), std::istreambuf_iterator<char>());
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            SilentLogger log;
            std::string error;
            auto app = ServerApp::Create(config, {nullptr, &log}, &error);
            std::uint16_t ports[2] = {app ? app->Port() : std::uint16_t(0), app ? app->TablePort() : std::uint16_t(0)};
            if (write(fds[1], ports, sizeof ports) != sizeof ports || !app) _exit(1);
            app->Run();
            _exit(0);
        }
        close(fds[1]);
        std::uint16_t ports[2] = {0, 0};
        if (read(fds[0], ports, sizeof ports) != sizeof ports || ports[0] == 0) throw std::runtime_error("server start");
        close(fds[0]);
        apiPort = ports[0];
        tablePort = ports[1];
    }
    ~ServerProcess() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(dir);
    }

    double RssMb() const { return StatusKb(pid, "VmRSS:") / 1024.0; }
    int OpenFiles() const {
        std::error_code ec;
        auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
        return ec ? -1 : static_cast<int>(std::distance(entries, std::filesystem::directory_iterator()));
    }
    double PeakRssMb() const { return StatusKb(pid, "VmHWM:") / 1024.0; }

    std::string Seal(const json& payload) const {
        return tp::Base64::Encode(*tp::AesCbc::Encrypt(config.aesKey, config.aesIv, payload.dump()));
    }
    std::optional<json> Open(const std::string& sealed) const {
        auto bytes = tp::Base64::Decode(sealed);
        auto plain = bytes ? tp::AesCbc::Decrypt(config.aesKey, config.aesIv, *bytes) : std::nullopt;
        if (!plain) return std::nullopt;
        auto parsed = json::parse(*plain, nullptr, false);
        return parsed.is_discarded() ? std::nullopt : std::optional<json>(parsed);
    }

    // A fresh guest's login and the table the lobby gives it: the text of its sealed "play" frame, or empty.
    std::string LoginAndFindTable(const std::string& device, std::string* playerId = nullptr) const {
        test::TlsClient https(apiPort, dir / "ca.crt");
        auto login = https.Get("/onUserLogin?id=" + Seal({{"playerId", device}, {"type_facebook", "false"},
                                                           {"deviceType", "Android"}, {"name", device},
                                                           {"deviceId", device}}));
        auto session = login.status == 200 ? Open(login.body) : std::nullopt;
        if (!session) return {};
        const json& who = (*session)["response"];
        const std::string id = who.value("playerId", "");
        const std::string token = who.value("sessionToken", "");
        auto found = https.Get("/findTable?id=" + Seal({{"playerId", id}, {"type", "limit"}, {"bootAmount", "1000"},
                                                        {"sessionToken", token}}));
        auto table = found.status == 200 ? Open(found.body) : std::nullopt;
        if (!table || table->value("status", "") != "success") return {};
        const json& at = (*table)["response"];
        if (playerId) *playerId = id;
        json play = {{"tbid", at.value("tbid", "")}, {"playerId", id}, {"type", at.value("type", "")},
                     {"tblBootedAmount", at.value("tblBootedAmount", "")}, {"sessionToken", token}};
        return R"(42["play",)" + json{{"data", Seal(play)}}.dump() + "]";
    }

    // The table event of one chat line of this player, of the given length.
    std::string Chat(const std::string& playerId, std::size_t length) const {
        json line = {{"playerId", playerId}, {"messages", std::string(length, 'm')}};
        return R"(42["send_message",)" + json{{"data", Seal(line)}}.dump() + "]";
    }

    std::filesystem::path dir;
    ServerConfig config;
    std::string caPem;
    pid_t pid = -1;
    std::uint16_t apiPort = 0;
    std::uint16_t tablePort = 0;
};

// The normal client: login, find a table, join it over Socket.IO until the table welcomes it; then it leaves.
class Probe {
public:
    explicit Probe(const ServerProcess& server) : server_(server) {
        thread_ = std::thread([this] {
            for (int round = 0; !stop_; ++round) {
                auto start = Clock::now();
                bool ok = JoinOnce("probe-" + std::to_string(round));
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                ok ? samples_.push_back(ms) : void(++failures_);
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~Probe() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Report(benchmark::State& state) {
        Stop();
        std::sort(samples_.begin(), samples_.end());
        auto at = [&](double q) { return samples_.empty() ? 0.0 : samples_[std::size_t(q * (samples_.size() - 1))]; };
        state.counters["join_p50_ms"] = at(0.5);
        state.counters["join_p99_ms"] = at(0.99);
        state.counters["join_max_ms"] = samples_.empty() ? 0.0 : samples_.back();
        state.counters["joins"] = double(samples_.size());
        state.counters["join_failures"] = failures_;
    }

private:
    bool JoinOnce(const std::string& device) {
        std::string play = server_.LoginAndFindTable(device);
        if (play.empty()) return false;
        tp::test::RawSocketIoClient table(server_.caPem);
        if (!table.Join(server_.tablePort) || !table.Write(play)) return false;
        for (int i = 0; i < 50; ++i) {
            auto frame = table.ReadSkippingPings();
            if (frame.empty()) return false;
            auto event = json::parse(frame.substr(2), nullptr, false);
            if (!event.is_array() || event.size() < 2 || event[0] != "tableResponse") continue;
            auto message = server_.Open(event[1].value("data", ""));
            if (message && message->value("responseMessage", "") == "new_players_connected") return true;
        }
        return false;
    }

    const ServerProcess& server_;
    std::atomic<bool> stop_{false};
    std::vector<double> samples_;
    int failures_ = 0;
    std::thread thread_;
};

// A seated table client on the attackers' shared io_context. It writes a chat line every CHAT_PERIOD; a flooder
// reads (and answers pings), a slow reader never reads and answers pings blindly.
class Attacker : public std::enable_shared_from_this<Attacker> {
public:
    Attacker(asio::io_context& io, asio::ssl::context& tls, bool reads)
        : ws_(asio::make_strand(io), tls), timer_(ws_.get_executor()), reads_(reads) {}

    // Login, find a table, join it, all blocking; then the attack runs on the io_context.
    bool Start(const ServerProcess& server, const std::string& device) {
        std::string playerId;
        std::string play = server.LoginAndFindTable(device, &playerId);
        if (play.empty()) return false;
        chat_ = server.Chat(playerId, reads_ ? LONG_LINE : SHORT_LINE);
        boost::system::error_code ec;
        auto& socket = beast::get_lowest_layer(ws_);
        socket.open(tcp::v4(), ec);
        if (!reads_) {
            // A small window keeps the kernel from absorbing what the server sends, so its queue takes it all.
            int bytes = 4096;
            setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        }
        socket.connect({asio::ip::make_address("127.0.0.1"), server.tablePort}, ec);
        if (!ec) ws_.next_layer().handshake(asio::ssl::stream_base::client, ec);
        if (!ec) ws_.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket", ec);
        beast::flat_buffer buffer;
        if (!ec) ws_.read(buffer, ec);  // the open packet
        if (!ec) ws_.write(asio::buffer(std::string("40")), ec);
        if (!ec) ws_.write(asio::buffer(play), ec);
        if (ec) return false;
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            if (self->reads_) self->Read();
            self->Tick();
        });
        return true;
    }

    void Stop() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            self->stopped_ = true;
            self->timer_.cancel();
            beast::get_lowest_layer(self->ws_).close();
        });
    }

    std::atomic<bool> dropped{false};

private:
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            if (ec) return self->Drop();
            if (beast::buffers_to_string(self->buffer_.data()) == "2") self->Queue("3");
            self->buffer_.clear();
            self->Read();
        });
    }

    void Tick() {
        if (stopped_) return;
        Queue(chat_);
        if (!reads_ && ++ticks_ % 50 == 0) Queue("3");  // a blind pong now and then keeps the link alive
        timer_.expires_after(CHAT_PERIOD);
        timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (!ec) self->Tick();
        });
    }

    // One write at a time; a writer the server no longer reads falls behind and skips lines rather than pile up.
    void Queue(std::string frame) {
        if (dropped || stopped_) return;
        if (writes_.size() > 4) return;
        writes_.push_back(std::move(frame));
        if (writes_.size() == 1) Write();
    }
    void Write() {
        ws_.async_write(asio::buffer(writes_.front()), [self = shared_from_this()](boost::system::error_code ec,
                                                                                   std::size_t) {
            if (ec) return self->Drop();
            self->writes_.pop_front();
            if (!self->writes_.empty()) self->Write();
        });
    }
    void Drop() {
        if (!stopped_) dropped = true;
        timer_.cancel();
    }

    websocket::stream<asio::ssl::stream<tcp::socket>, true> ws_;
    asio::steady_timer timer_;
    bool reads_;
    bool stopped_ = false;
    int ticks_ = 0;
    std::string chat_;
    beast::flat_buffer buffer_;
    std::deque<std::string> writes_;
};

// The attackers' network threads.
struct AttackIo {
    AttackIo() {
        tls.set_verify_mode(asio::ssl::verify_none);  // an attacker does not care who answers
        for (int i = 0; i < 4; ++i) threads.emplace_back([this] { io.run(); });
    }
    ~AttackIo() {
        guard.reset();
        for (auto& t : threads) t.join();
    }
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
    std::vector<std::thread> threads;
};

bool OnlyThread() { return StatusKb(getpid(), "Threads:") == 1; }

void Finish(benchmark::State& state, const char* attack, const ServerProcess& server, double baseline,
            double allowance) {
    const double peak = server.PeakRssMb();
    state.counters["rss_baseline_mb"] = baseline;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_bound_mb"] = baseline + allowance;
    state.counters["within_bound"] = peak <= baseline + allowance ? 1 : 0;
    std::printf("  %s: server memory bound = baseline %.1f MB + %.1f MB allowed by its limits = %.1f MB; peak %.1f MB\n",
                attack, baseline, allowance, baseline + allowance, peak);
}

// Seated clients that never read; the server drops each once its queue passes table_send_queue_bytes, and the
// attacker comes back with a fresh login.
void BM_AttackSlowReaders(benchmark::State& state) {
    if (!OnlyThread()) return state.SkipWithError("run the attack benchmarks alone: --benchmark_filter=Attack");
    for (auto _ : state) {
        ServerProcess server("slow");
        const double baseline = server.RssMb();
        AttackIo io;
        std::vector<std::shared_ptr<Attacker>> attackers;
        int seated = 0, drops = 0, next = 0;
        auto seat = [&] {
            auto attacker = std::make_shared<Attacker>(io.io, io.tls, false);
            seated += attacker->Start(server, "slow-" + std::to_string(next++)) ? 1 : 0;
            return attacker;
        };
        for (int i = 0; i < SLOW_READERS; ++i) attackers.push_back(seat());
        Probe probe(server);
        for (auto end = Clock::now() + ATTACK_TIME; Clock::now() < end;) {
            std::this_thread::sleep_for(100ms);
            for (auto& attacker : attackers) {
                if (!attacker->dropped) continue;
                ++drops;
                attacker = seat();
            }
        }
        probe.Report(state);
        for (auto& attacker : attackers) attacker->Stop();
        state.counters["slow_readers"] = SLOW_READERS;
        state.counters["seated"] = seated;
        state.counters["dropped_at_cap"] = drops;
        const double cap = server.config.tableSendQueueBytes / 1048576.0;
        Finish(state, "slow readers", server, baseline, SLOW_READERS * (cap + CONNECTION_OVERHEAD_MB));
    }
}

// Seated clients that read everything and send chat lines as fast as the frame limit lets them; the queue into
// the logic thread holds at most its limits, and the flooders wait in their own sockets.
void BM_AttackFlood(benchmark::State& state) {
    if (!OnlyThread()) return state.SkipWithError("run the attack benchmarks alone: --benchmark_filter=Attack");
    for (auto _ : state) {
        ServerProcess server("flood");
        const double baseline = server.RssMb();
        AttackIo io;
        std::vector<std::shared_ptr<Attacker>> attackers;
        int seated = 0;
        for (int i = 0; i < FLOODERS; ++i) {
            attackers.push_back(std::make_shared<Attacker>(io.io, io.tls, true));
            seated += attackers.back()->Start(server, "flood-" + std::to_string(i)) ? 1 : 0;
        }
        Probe probe(server);
        std::this_thread::sleep_for(ATTACK_TIME);
        probe.Report(state);
        int dropped = 0;
        for (auto& attacker : attackers) {
            dropped += attacker->dropped ? 1 : 0;
            attacker->Stop();
        }
        state.counters["flooders"] = FLOODERS;
        state.counters["seated"] = seated;
        state.counters["dropped"] = dropped;
        const auto& c = server.config;
        constexpr double MB = 1048576.0;
        constexpr double READ_CHUNK_MB = 16384 / MB;  // one read's events may come in past the limits
        const double inbox = std::min(c.tableEventQueueTotalBytes / MB + FLOODERS * READ_CHUNK_MB,
                                      FLOODERS * (c.tableEventQueueBytes / MB + READ_CHUNK_MB));
        Finish(state, "flood", server, baseline,
               inbox + FLOODERS * (c.tableSendQueueBytes / MB + CONNECTION_OVERHEAD_MB));
    }
}

// An HTTPS connection bound to a chosen loopback address that holds its place: a slow header that never ends, or
// a kept-alive connection left idle after one request.
class Holder {
public:
    Holder(asio::io_context& io, asio::ssl::context& tls) : stream_(io, tls) {}

    bool Open(std::uint16_t port, const std::string& from, bool idle) {
        boost::system::error_code ec;
        auto& socket = stream_.next_layer();
        socket.open(tcp::v4(), ec);
        if (!ec) socket.bind({asio::ip::make_address(from), 0}, ec);
        if (!ec) socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (!ec) stream_.handshake(asio::ssl::stream_base::client, ec);
        if (ec) return false;
        const std::string request = "GET /getVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        asio::write(stream_, asio::buffer(idle ? request + "\r\n" : request), ec);
        if (ec || !idle) return !ec;
        char answer[4096];
        stream_.read_some(asio::buffer(answer), ec);
        return !ec;
    }

    // The server closed it (timed out, or pushed out near the cap).
    bool Closed() {
        pollfd p{stream_.next_layer().native_handle(), POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

private:
    asio::ssl::stream<tcp::socket> stream_;
};

// Addresses that each try CONNECTIONS_PER_ATTACK_ADDRESS connections, half slow headers, half idle, and open
// again whatever the server closes.
void RunCapAttack(benchmark::State& state, int addresses) {
    if (!OnlyThread()) return state.SkipWithError("run the attack benchmarks alone: --benchmark_filter=Attack");
    for (auto _ : state) {
        ServerProcess server("cap-" + std::to_string(addresses));
        const double baseline = server.RssMb();
        asio::io_context io;
        asio::ssl::context tls{asio::ssl::context::tls_client};
        tls.set_verify_mode(asio::ssl::verify_none);
        struct Slot {
            std::unique_ptr<Holder> holder;
            std::string from;
            bool idle;
        };
        std::vector<Slot> slots;
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < CONNECTIONS_PER_ATTACK_ADDRESS; ++i)
                slots.push_back({nullptr, "127.0.1." + std::to_string(a + 1), i % 2 == 1});
        int opened = 0, held = 0;
        auto refill = [&] {
            held = 0;
            for (auto& slot : slots) {
                if (slot.holder && !slot.holder->Closed()) {
                    ++held;
                    continue;
                }
                slot.holder = std::make_unique<Holder>(io, tls);
                if (slot.holder->Open(server.apiPort, slot.from, slot.idle)) {
                    ++opened;
                    ++held;
                } else {
                    slot.holder.reset();
                }
            }
        };
        const int filesAtStart = server.OpenFiles();
        int peakFiles = filesAtStart;
        refill();
        const int heldAtStart = held;
        Probe probe(server);
        for (auto end = Clock::now() + ATTACK_TIME; Clock::now() < end;) {
            std::this_thread::sleep_for(500ms);
            peakFiles = std::max(peakFiles, server.OpenFiles());
            refill();
        }
        probe.Report(state);
        state.counters["attack_addresses"] = addresses;
        state.counters["attempted"] = double(slots.size());
        state.counters["held_at_start"] = heldAtStart;
        // As the attacker sees it: a connection closed since it last looked still counts.
        state.counters["held_at_end"] = held;
        state.counters["server_connections_peak"] = peakFiles - filesAtStart;
        state.counters["opened"] = opened;
        state.counters["max_connections"] = server.config.maxConnections;
        Finish(state, addresses == ATTACK_ADDRESSES ? "cap from 8 addresses" : "cap from 32 addresses", server, baseline,
               server.config.maxConnections * CONNECTION_OVERHEAD_MB);
    }
}

void BM_AttackFilledCap8Addresses(benchmark::State& state) { RunCapAttack(state, ATTACK_ADDRESSES); }
void BM_AttackFilledCap32Addresses(benchmark::State& state) { RunCapAttack(state, WIDE_ATTACK_ADDRESSES); }

BENCHMARK(BM_AttackSlowReaders)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AttackFlood)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AttackFilledCap8Addresses)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AttackFilledCap32Addresses)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
