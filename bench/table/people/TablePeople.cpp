// The people of the table benchmark, in a process of their own so that their connections do not count against
// the server's open files: one real TLS Socket.IO connection per person, each joining its own table and reading
// every message. A person looks at the cards once dealt, stakes at each turn at once, declines side shows, and
// times each stake from the moment it is sent until its broadcast comes back.
//
// usage: table_people SERVER_FOLDER PORT JOBS_FILE
//   JOBS_FILE: one "playerId sessionToken tbid" line per person. The AES key and IV come from the folder's
//   server.conf, the trusted CA from its ca.crt.
// stdin: a line names the phase the following samples belong to; end of input ends the run.
// stdout: "CONNECTED n" once every connection is tried and "PHASE name samples p50 p99 max refused" lines at the end.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ServerFolderConfig.h"
#include "core/EncDec.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr int THREADS = 4;
// Handshakes in flight at once: more only overflows the server's accept queue.
constexpr int CONNECTING_AT_ONCE = 256;

struct Job {
    std::string playerId, token, tbid;
};

// Samples of the phase named last on stdin.
class Samples {
public:
    // An empty name ends the last phase.
    void Phase(const std::string& name) {
        std::lock_guard lock(mutex_);
        current_ = name;
        if (!name.empty()) order_.push_back(name);
    }
    void Add(double ms) {
        std::lock_guard lock(mutex_);
        if (!current_.empty()) phases_[current_].push_back(ms);
    }
    void Refused() {
        std::lock_guard lock(mutex_);
        if (!current_.empty()) ++refused_[current_];
    }
    void Print() {
        std::lock_guard lock(mutex_);
        for (const auto& name : order_) {
            auto& v = phases_[name];
            std::sort(v.begin(), v.end());
            auto at = [&](double q) {
                return v.empty() ? -1.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
            };
            std::cout << "PHASE " << name << " " << v.size() << " " << at(0.5) << " " << at(0.99) << " "
                      << (v.empty() ? -1.0 : v.back()) << " " << refused_[name] << std::endl;
        }
    }

private:
    std::mutex mutex_;
    std::string current_;
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> phases_;
    std::map<std::string, std::int64_t> refused_;
};

struct Shared {
    ssl::context tls{ssl::context::tls_client};
    asio::ip::tcp::endpoint server;
    std::string key, iv;
    Samples samples;
    std::atomic<int> open{0}, tried{0}, connecting{0};
    // Last, so it goes first: the handlers it still holds keep people whose streams use the members above.
    asio::io_context io{THREADS};
};

class Person : public std::enable_shared_from_this<Person> {
public:
    Person(Shared& shared, Job job)
        : shared_(shared), job_(std::move(job)), strand_(asio::make_strand(shared.io)), ws_(strand_, shared.tls) {}

    void Start() {
        auto& tcp = beast::get_lowest_layer(ws_);
        tcp.expires_after(std::chrono::seconds(30));
        tcp.async_connect(shared_.server, [self = shared_from_this()](beast::error_code ec) { self->OnTcp(ec); });
    }

private:
    void Fail() {
        if (!counted_) {
            counted_ = true;
            ++shared_.tried;
            --shared_.connecting;
        }
        if (opened_) --shared_.open;
        opened_ = false;
    }
    void OnTcp(beast::error_code ec) {
        if (ec) return Fail();
        auto& tls = ws_.next_layer();
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(shared_.server.address().to_string()));
        tls.async_handshake(ssl::stream_base::client, [self = shared_from_this()](beast::error_code e) {
            if (e) return self->Fail();
            self->ws_.async_handshake(
                self->shared_.server.address().to_string() + ":" + std::to_string(self->shared_.server.port()),
                "/socket.io/?EIO=4&transport=websocket", [self](beast::error_code e2) { self->OnUpgraded(e2); });
        });
    }
    void OnUpgraded(beast::error_code ec) {
        if (ec) return Fail();
        beast::get_lowest_layer(ws_).expires_never();
        ws_.text(true);
        ws_.read_message_max(1000000);
        Read();
    }
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Fail();
            std::string frame = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            self->OnFrame(frame);
            self->Read();
        });
    }
    void Send(std::string frame) {
        outbox_.push_back(std::move(frame));
        if (outbox_.size() == 1) WriteNext();
    }
    void WriteNext() {
        ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Fail();
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->WriteNext();
        });
    }
    void Emit(const std::string& event, const json& body = nullptr) {
        json packet = json::array({event});
        if (!body.is_null())
            packet.push_back({{"data", *tp::EncDec::AESEncrypt(body.dump(), shared_.key, shared_.iv)}});
        Send("42" + packet.dump());
    }
    void OnFrame(const std::string& frame) {
        if (frame.empty()) return;
        if (frame[0] == '0') return Send("40");  // Engine.IO open: join the namespace
        if (frame[0] == '2') return Send("3");   // heartbeat
        if (frame.rfind("40", 0) == 0) {
            if (!counted_) {
                counted_ = true;
                opened_ = true;
                ++shared_.open;
                ++shared_.tried;
                --shared_.connecting;
            }
            return Emit("play", {{"tbid", job_.tbid},
                                 {"playerId", job_.playerId},
                                 {"type", "limit"},
                                 {"tblBootedAmount", "1000"},
                                 {"sessionToken", job_.token}});
        }
        if (frame.rfind("42", 0) != 0) return;
        auto packet = json::parse(frame.begin() + 2, frame.end(), nullptr, false);
        if (!packet.is_array() || packet.size() < 2 || packet[0] != "tableResponse") return;
        auto plain = tp::EncDec::AESDecrypt(packet[1].value("data", ""), shared_.key, shared_.iv);
        if (!plain) return;
        OnMessage(json::parse(*plain, nullptr, false));
    }
    bool Names(const json& m, std::size_t entry) const {
        return m.contains("response") && m["response"].is_array() && m["response"].size() > entry &&
               m["response"][entry].value("playerId", "") == job_.playerId;
    }
    void OnMessage(const json& m) {
        if (!m.is_object()) return;
        const std::string kind = m.value("responseMessage", "");
        const bool success = m.value("status", "") == "success";
        if (kind == "start_game") Emit("view_cards");
        if (kind == "play_chaal" && waiting_) {
            if (success && Names(m, 0)) {
                waiting_ = false;
                shared_.samples.Add(std::chrono::duration<double, std::milli>(SteadyClock::now() - sent_).count());
            } else if (!success) {
                // A refused stake leaves the turn open: give the hand up so the game goes on.
                waiting_ = false;
                shared_.samples.Refused();
                Emit("pack");
            }
        }
        if (kind == "user_turn" && success && Names(m, 0)) {
            sent_ = SteadyClock::now();
            waiting_ = true;
            Emit("play_chaal", {{"multiplier", "1"}});
        }
        if (kind == "side_show" && success && Names(m, 1)) Emit("side_show_decline");
    }

    Shared& shared_;
    Job job_;
    asio::strand<asio::io_context::executor_type> strand_;
    websocket::stream<ssl::stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    SteadyClock::time_point sent_;
    bool waiting_ = false;
    bool counted_ = false;
    bool opened_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: table_people SERVER_FOLDER PORT JOBS_FILE\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto config = tp::server::bench::ReadServerFolderConfig(folder);
    if (!config) return 1;
    Shared shared;
    shared.key = config->aesKey;
    shared.iv = config->aesIv;
    shared.server = {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(argv[2]))};
    shared.tls.load_verify_file((folder / "ca.crt").string());
    std::vector<Job> jobs;
    std::ifstream in(argv[3]);
    for (Job job; in >> job.playerId >> job.token >> job.tbid;)
        jobs.push_back(job);

    auto work = asio::make_work_guard(shared.io);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&] { shared.io.run(); });
    std::vector<std::shared_ptr<Person>> people;
    for (const auto& job : jobs) {
        while (shared.connecting >= CONNECTING_AT_ONCE)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++shared.connecting;
        people.push_back(std::make_shared<Person>(shared, job));
        asio::post(shared.io, [p = people.back()] { p->Start(); });
    }
    while (shared.tried < static_cast<int>(jobs.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::cout << "CONNECTED " << shared.open << std::endl;

    for (std::string phase; std::getline(std::cin, phase);) {
        if (!phase.empty()) shared.samples.Phase(phase);
    }
    shared.samples.Phase("");
    shared.samples.Print();
    std::cout << "OPEN " << shared.open << std::endl;
    // The server sees the people go as drops; nothing more is measured.
    shared.io.stop();
    for (auto& t : threads)
        t.join();
    people.clear();
    return 0;
}
