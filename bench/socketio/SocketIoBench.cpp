// Our Socket.IO server against the npm socket.io server, doing the same work on loopback over TLS, driven by the
// same load client: events per second over one connection, and one 2 KB event broadcast to 1,000 connections,
// ours with one network thread and with one per core (npm runs on one). The broadcast runs one at a time (each
// receiver has one frame to write) and in bursts of 16 asked for at once (each has several: the case of a busy
// table). Each broadcast entry reports the CPU the server spent (its own threads; the npm process) as cores and
// deliveries per CPU second; the last entry reports ours divided by npm's, in throughput and per CPU second. The
// receivers run in this process on 8 threads ("tp-load") and cost more than either server: on a loaded machine
// they, not the server, can set the pace of the entries with every core. On the shared 15-core machine, per server
// CPU second, ours over npm's: about 1.15-1.3 one at a time with one thread, 0.75-0.95 with every core; 0.9-1.1
// in bursts with one thread. Most of a delivery's cost is the kernel's loopback TCP and OpenSSL, paid alike.

#include "platform/engine/MainThreadQueue.h"
#include "platform/net/SocketIoPacket.h"
#include "server/net/SocketIoHandler.h"
#include "server/net/SocketIoRooms.h"
#include "server/net/SocketIoServer.h"
#include "server/net/SocketIoSession.h"
#include "tests/interop/NodeProcess.h"
#include "tests/server/net/SocketIoTestTls.h"

#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

constexpr int EVENTS_PER_BATCH = 10000;
constexpr int BROADCAST_CONNECTIONS = 1000;
// Broadcasts asked for back to back in the burst entries, as a busy table sends several events in a row: each
// receiver then has several frames waiting at once.
constexpr int BURST = 16;

enum class Target { Ours, Npm };
constexpr int ALL_THREADS = 0;  // one network thread per core

// CPU seconds a thread (or, for a process id, a whole process) has used, from /proc.
double CpuSeconds(const std::string& statFile) {
    std::ifstream in(statFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state, then fields 4 .. 13, then utime and stime.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The threads of this process whose name is `name`.
std::set<std::string> TasksNamed(const std::string& name) {
    std::set<std::string> tasks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) tasks.insert(entry.path().filename().string());
    }
    return tasks;
}

// Counts frames of one kind across connections and wakes the waiting benchmark thread.
struct Tally {
    void Add(int n = 1) {
        if ((count += n) >= target) {
            std::lock_guard lock(mutex);
            cv.notify_all();
        }
    }
    bool Wait(int expected, std::chrono::seconds limit = 60s) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return count.load() >= expected; });
    }
    void Reset(int expected) {
        count = 0;
        target = expected;
    }
    std::atomic<int> count{0};
    std::atomic<int> target{1};
    std::mutex mutex;
    std::condition_variable cv;
};

// One joined WebSocket of the load generator. Set-up is synchronous; afterwards it reads on the pool's threads.
class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    LoadConnection(asio::io_context& ioc, ssl::context& tls) : ws_(asio::make_strand(ioc), tls) {}

    bool Join(std::uint16_t port) {
        boost::system::error_code ec;
        beast::get_lowest_layer(ws_).socket().connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec) return false;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
        ws_.next_layer().handshake(ssl::stream_base::client, ec);
        if (!ec) ws_.handshake("127.0.0.1:" + std::to_string(port), "/socket.io/?EIO=4&transport=websocket", ec);
        beast::flat_buffer buffer;
        if (!ec) ws_.read(buffer, ec);
        if (!ec) ws_.write(asio::buffer(std::string("40")), ec);
        buffer.clear();
        if (!ec) ws_.read(buffer, ec);
        if (ec || beast::buffers_to_string(buffer.data()).rfind("40{", 0) != 0) return false;
        ws_.text(true);
        return true;
    }

    void StartReading(Tally* done, Tally* news) {
        done_ = done;
        news_ = news;
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

    // Queues the frame count times, written back to back.
    void SendMany(std::shared_ptr<const std::string> frame, int count) {
        asio::post(ws_.get_executor(), [self = shared_from_this(), frame, count] {
            for (int i = 0; i < count; ++i) self->writes_.push_back(frame);
            if (!self->writing_) self->WriteNext();
        });
    }

    // The same frames, pre-built as masked client frames and written to TLS in large chunks, so the load
    // generator is not what limits the rate. Used only while nothing else writes on this connection.
    void SendBatch(std::shared_ptr<const std::string> wire) {
        asio::post(ws_.get_executor(), [self = shared_from_this(), wire] {
            asio::async_write(self->ws_.next_layer(), asio::buffer(*wire),
                              [wire](boost::system::error_code, std::size_t) {});
        });
    }

    // One text frame as a client sends it, with a zero mask key.
    static std::string MaskedFrame(const std::string& payload) {
        std::string frame;
        frame += static_cast<char>(0x81);
        if (payload.size() < 126) {
            frame += static_cast<char>(0x80 | payload.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>((payload.size() >> 8) & 0xff);
            frame += static_cast<char>(payload.size() & 0xff);
        }
        frame.append(4, '\0');
        return frame + payload;
    }

    void Close() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { beast::get_lowest_layer(self->ws_).close(); });
    }

    std::function<void(const std::string&)> onOther;

private:
    // The server's frames are parsed straight from TLS (they are never masked, and these are never fragmented),
    // so the receivers cost little next to the server they measure; a read's frames are counted at once.
    void Read() {
        if (in_.size() - used_ < READ_SPACE) in_.resize(used_ + READ_SPACE);
        ws_.next_layer().async_read_some(asio::buffer(in_.data() + used_, in_.size() - used_),
            [self = shared_from_this()](boost::system::error_code ec, std::size_t bytes) {
                if (ec) return;
                self->used_ += bytes;
                if (self->TakeFrames()) self->Read();
            });
    }

    // False once the server's close frame has come.
    bool TakeFrames() {
        std::size_t at = 0;
        int news = 0;
        bool open = true;
        for (;;) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(in_.data() + at);
            const std::size_t left = used_ - at;
            if (left < 2) break;
            std::size_t header = 2;
            std::uint64_t size = bytes[1] & 0x7f;
            if (size == 126) header = 4;
            if (size == 127) header = 10;
            if (left < header) break;
            if (header > 2) {
                size = 0;
                for (std::size_t i = 2; i < header; ++i) size = size << 8 | bytes[i];
            }
            if (left < header + size) break;
            const std::string_view frame(in_.data() + at + header, size);
            at += header + size;
            if ((bytes[0] & 0x0f) == 0x8) {
                open = false;
                break;
            }
            if (frame.substr(0, 9) == R"(42["news")") ++news;
            else if (frame == "2") SendMany(std::make_shared<const std::string>("3"), 1);
            else if (frame == R"(42["done"])") done_->Add();
            else if (onOther) onOther(std::string(frame));
        }
        std::memmove(in_.data(), in_.data() + at, used_ - at);
        used_ -= at;
        if (news > 0) news_->Add(news);
        return open;
    }

    void WriteNext() {
        if (writes_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        ws_.async_write(asio::buffer(*writes_.front()), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
            if (ec) return;
            self->writes_.pop_front();
            self->WriteNext();
        });
    }

    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws_;
    static constexpr std::size_t READ_SPACE = 64 * 1024;
    std::vector<char> in_;
    std::size_t used_ = 0;  // bytes of in_ read and not yet taken
    std::deque<std::shared_ptr<const std::string>> writes_;
    bool writing_ = false;
    Tally* done_ = nullptr;
    Tally* news_ = nullptr;
};

// The handler of our server: the same work as bench_server.js.
struct BenchHandler : tp::server::SocketIoHandler {
    void OnConnect(const std::shared_ptr<tp::server::SocketIoSession>& session) override {
        rooms->Join(session, "all");
        ++joined;
    }
    void OnEvent(const std::shared_ptr<tp::server::SocketIoSession>& session, const std::string& name,
                 const nlohmann::json&) override {
        if (name == "ev") {
            auto& count = counts[session.get()];
            if (++count == EVENTS_PER_BATCH) {
                count = 0;
                session->Emit("done");
            }
        } else if (name == "go") {
            rooms->Broadcast("all", "news", news);
        }
    }
    void OnDisconnect(const std::shared_ptr<tp::server::SocketIoSession>& session) override {
        counts.erase(session.get());
        --joined;
    }
    tp::server::SocketIoRooms* rooms = nullptr;
    std::map<const tp::server::SocketIoSession*, int> counts;
    nlohmann::json news{{"text", std::string(2048, 'x')}};
    std::atomic<int> joined{0};
};

// Our server with a given number of network threads, its main loop, and the threads whose CPU is its cost.
struct OurServer {
    OurServer(const tp::test::SocketIoTestTls& tls, int threads) {
        tp::server::SocketIoServerSettings settings;
        settings.certificateChainPem = tls.CertificatePem();
        settings.privateKeyPem = tls.PrivateKeyPem();
        settings.maxConnectionsPerAddress = 2 * BROADCAST_CONNECTIONS;
        settings.maxFramesPerWindow = 100000000;
        settings.threads = static_cast<std::size_t>(threads);
        auto before = TasksNamed("tp-socketio");
        server = std::make_unique<tp::server::SocketIoServer>(queue, handler, settings);
        handler.rooms = &server->Rooms();
        port = server->Start("127.0.0.1", 0);
        mainLoop = std::thread([this] {
            mainTask = std::to_string(syscall(SYS_gettid));
            pthread_setname_np(pthread_self(), "tp-main");
            // Idle, it looks for work as often as the server's queue pump does: a tighter poll would bill the
            // server for waking up rather than for the broadcast.
            while (!stop) {
                if (queue.Drain() == 0) std::this_thread::sleep_for(250us);
            }
        });
        // The network threads name themselves as they start.
        std::set<std::string> after;
        for (int i = 0; i < 200 && after.size() < before.size() + settings.threads; ++i) {
            std::this_thread::sleep_for(5ms);
            after = TasksNamed("tp-socketio");
        }
        for (const auto& task : after)
            if (!before.count(task)) tasks.push_back(task);
    }
    ~OurServer() {
        server.reset();
        stop = true;
        mainLoop.join();
    }
    double CpuSeconds() const {
        double total = ::CpuSeconds("/proc/self/task/" + mainTask + "/stat");
        for (const auto& task : tasks) total += ::CpuSeconds("/proc/self/task/" + task + "/stat");
        return total;
    }

    tp::MainThreadQueue queue;
    BenchHandler handler;
    std::unique_ptr<tp::server::SocketIoServer> server;
    std::uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::string mainTask;
    std::thread mainLoop;
    std::vector<std::string> tasks;
};

class World {
public:
    static World& Get() {
        static World world;
        return world;
    }

    static int Threads(int threads) {
        return threads == ALL_THREADS ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : threads;
    }

    OurServer& Ours(int threads) {
        auto& server = ours_[Threads(threads)];
        if (!server) server = std::make_unique<OurServer>(tls_, Threads(threads));
        return *server;
    }

    std::uint16_t Port(Target target, int threads) { return target == Target::Ours ? Ours(threads).port : npmPort_; }

    // The CPU seconds the server of a target has used so far.
    double ServerCpu(Target target, int threads) {
        return target == Target::Ours ? Ours(threads).CpuSeconds()
                                      : CpuSeconds("/proc/" + std::to_string(npm_->Pid()) + "/stat");
    }

    std::shared_ptr<LoadConnection> Open(Target target, int threads = ALL_THREADS) {
        auto connection = std::make_shared<LoadConnection>(loadIoc_, clientTls_);
        if (!connection->Join(Port(target, threads))) return nullptr;
        connection->StartReading(&done_, &news_);
        return connection;
    }

    // The 1,000 receivers of a server, opened once and kept for every run of the broadcast benchmark.
    const std::vector<std::shared_ptr<LoadConnection>>& Crowd(Target target, int threads) {
        auto& crowd = crowds_[{target, target == Target::Ours ? Threads(threads) : 1}];
        if (crowd.empty()) {
            for (int i = 0; i < BROADCAST_CONNECTIONS; ++i) {
                auto connection = Open(target, threads);
                if (!connection) break;
                crowd.push_back(connection);
            }
            WaitUntilJoined(target, threads, crowd);
        }
        return crowd;
    }

    Tally& Done() { return done_; }
    Tally& News() { return news_; }
    std::map<std::string, double>& Results() { return results_; }

private:
    World() {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);

        folder_ = tls_.WriteFiles("tp-socketio-bench");
        clientTls_.add_certificate_authority(asio::buffer(tls_.CaPem()));
        clientTls_.set_verify_mode(ssl::verify_peer);
        for (int i = 0; i < 8; ++i) {
            loadThreads_.emplace_back([this] {
                pthread_setname_np(pthread_self(), "tp-load");
                loadIoc_.run();
            });
        }

        npm_ = std::make_unique<tp::test::NodeProcess>(
            std::string(TP_SOURCE_DIR) + "/bench/socketio/bench_server.js",
            std::vector<std::string>{folder_.string(), std::to_string(EVENTS_PER_BATCH)});
        for (int i = 0; i < 1000 && npmPort_ == 0; ++i) {
            auto line = npm_->LineStartingWith("PORT ");
            if (!line.empty()) npmPort_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
            else std::this_thread::sleep_for(10ms);
        }
    }

    ~World() {
        for (auto& [target, crowd] : crowds_) {
            for (auto& connection : crowd) connection->Close();
        }
        crowds_.clear();
        npm_.reset();
        ours_.clear();
        work_.reset();
        loadIoc_.stop();
        for (auto& thread : loadThreads_) thread.join();
        std::filesystem::remove_all(folder_);
    }

    void WaitUntilJoined(Target target, int threads, const std::vector<std::shared_ptr<LoadConnection>>& crowd) {
        const int expected = static_cast<int>(crowd.size());
        if (target == Target::Ours) {
            auto& joined = Ours(threads).handler.joined;
            for (int i = 0; i < 3000 && joined.load() < expected; ++i) std::this_thread::sleep_for(10ms);
            return;
        }
        // The npm server tells its count on request.
        std::atomic<int> count{0};
        auto& probe = crowd.front();
        probe->onOther = [&count](const std::string& frame) {
            auto data = nlohmann::json::parse(frame.substr(2), nullptr, false);
            if (data.is_array() && data.size() == 2 && data[0] == "joined") count = data[1].value("count", 0);
        };
        for (int i = 0; i < 300 && count.load() < expected; ++i) {
            probe->SendMany(std::make_shared<const std::string>(R"(42["joined?"])"), 1);
            std::this_thread::sleep_for(20ms);
        }
        probe->onOther = nullptr;
    }

    tp::test::SocketIoTestTls tls_;
    std::filesystem::path folder_;
    asio::io_context loadIoc_;
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(loadIoc_);
    ssl::context clientTls_{ssl::context::tls_client};
    std::vector<std::thread> loadThreads_;
    std::map<int, std::unique_ptr<OurServer>> ours_;
    std::unique_ptr<tp::test::NodeProcess> npm_;
    std::uint16_t npmPort_ = 0;
    std::map<std::pair<Target, int>, std::vector<std::shared_ptr<LoadConnection>>> crowds_;
    Tally done_;
    Tally news_;
    std::map<std::string, double> results_;
};

const char* Name(Target target) { return target == Target::Ours ? "ours" : "npm"; }

void EventsOverOneConnection(benchmark::State& state, Target target) {
    auto& world = World::Get();
    auto connection = world.Open(target);
    if (!connection) return state.SkipWithError("could not connect");
    auto frame = LoadConnection::MaskedFrame(tp::SocketIoPacket::EncodeEvent("ev", {{"seat", 3}, {"amount", 250}}));
    std::string batch;
    for (int i = 0; i < EVENTS_PER_BATCH; ++i) batch += frame;
    auto wire = std::make_shared<const std::string>(std::move(batch));
    std::int64_t events = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.Done().Reset(1);
        connection->SendBatch(wire);
        if (!world.Done().Wait(1)) return state.SkipWithError("no answer");
        events += EVENTS_PER_BATCH;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    world.Results()[std::string("events/") + Name(target)] = events / seconds;
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
    connection->Close();
}

// One "go" after another, each waiting for the last: or, with burst > 1, that many asked for at once.
void BroadcastTo1000(benchmark::State& state, Target target, int threads, int burst = 1) {
    auto& world = World::Get();
    const auto& crowd = world.Crowd(target, threads);
    if (crowd.size() < BROADCAST_CONNECTIONS) return state.SkipWithError("could not open 1000 connections");
    auto go = std::make_shared<const std::string>(R"(42["go"])");
    std::int64_t deliveries = 0;
    const double cpuBefore = world.ServerCpu(target, threads);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.News().Reset(burst * BROADCAST_CONNECTIONS);
        crowd.front()->SendMany(go, burst);
        if (!world.News().Wait(burst * BROADCAST_CONNECTIONS)) return state.SkipWithError("broadcast incomplete");
        deliveries += burst * BROADCAST_CONNECTIONS;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = world.ServerCpu(target, threads) - cpuBefore;
    const std::string key = std::string(burst > 1 ? "burst/" : "") + Name(target) +
                            (target == Target::Ours ? "/" + std::to_string(threads) : "");
    world.Results()["broadcast/" + key] = deliveries / seconds;
    world.Results()["broadcast_cpu/" + key] = cpu > 0 ? deliveries / cpu : 0;
    state.counters["deliveries_per_s"] =
        benchmark::Counter(static_cast<double>(deliveries), benchmark::Counter::kIsRate);
    state.counters["server_cores"] = cpu / seconds;
    state.counters["deliveries_per_cpu_s"] = cpu > 0 ? deliveries / cpu : 0;
    state.counters["server_threads"] = target == Target::Ours ? World::Threads(threads) : 1;
}

// Ours divided by npm for each measure.
void Ratio(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& results = World::Get().Results();
    auto ratio = [&](const std::string& name, const std::string& ours, const std::string& npm) {
        if (results[npm] > 0) state.counters[name] = results[ours] / results[npm];
    };
    ratio("events_ours_over_npm", "events/ours", "events/npm");
    ratio("broadcast_1_thread_ours_over_npm", "broadcast/ours/1", "broadcast/npm");
    ratio("broadcast_all_threads_ours_over_npm", "broadcast/ours/0", "broadcast/npm");
    ratio("broadcast_per_cpu_1_thread_ours_over_npm", "broadcast_cpu/ours/1", "broadcast_cpu/npm");
    ratio("broadcast_per_cpu_all_threads_ours_over_npm", "broadcast_cpu/ours/0", "broadcast_cpu/npm");
    ratio("burst_per_cpu_1_thread_ours_over_npm", "broadcast_cpu/burst/ours/1", "broadcast_cpu/burst/npm");
    ratio("burst_per_cpu_all_threads_ours_over_npm", "broadcast_cpu/burst/ours/0", "broadcast_cpu/burst/npm");
}

BENCHMARK_CAPTURE(EventsOverOneConnection, ours, Target::Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EventsOverOneConnection, npm, Target::Npm)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, ours_1_thread, Target::Ours, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, ours_all_threads, Target::Ours, ALL_THREADS)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, npm, Target::Npm, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, burst_ours_1_thread, Target::Ours, 1, BURST)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, burst_ours_all_threads, Target::Ours, ALL_THREADS, BURST)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BroadcastTo1000, burst_npm, Target::Npm, 1, BURST)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ratio)->Iterations(1);

}  // namespace
