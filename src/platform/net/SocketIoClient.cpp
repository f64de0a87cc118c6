/*
 * Keeps one Socket.IO session over a TLS websocket on its own network thread and hands events,
 * errors and state changes to handlers on the main thread. Connect, Emit and Close post tasks to a
 * strand, where Link resolves, connects, does the TLS and websocket handshakes and trades the open
 * and connect packets before events flow. Results travel back through the main-thread queue,
 * tagged with an epoch that Connect and Close raise, so a report from an overtaken connection is
 * dropped on arrival. A link lost unasked is opened again after a delay, unless the server refused
 * the session.
 */
#include "platform/net/SocketIoClient.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/net/SocketIoPacket.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tp {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using WsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
using Clock = std::chrono::steady_clock;
using State = SocketIoClient::State;

// Time a close handshake may take before the socket is simply shut.
constexpr auto CLOSE_TIMEOUT = std::chrono::seconds(3);

// Fractions below a millisecond are cut off: 2.5 gives 2500 ms, 0.0004 gives 0.
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

// A URL taken apart once, in the forms the later steps need: host without brackets for the
// resolver and the certificate check, hostHeader with brackets and port for the websocket upgrade,
// target as path plus query.
struct Address {
    std::string host;
    std::string port;
    std::string target;
    std::string hostHeader;
    std::vector<tcp::endpoint> fixed;  // the settings' answer for host:port; empty: ask the resolver
};

bool IsIpAddress(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

std::optional<Address> ParseAddress(const std::string& url) {
    constexpr std::string_view SCHEME = "wss://";
    if (url.compare(0, SCHEME.size(), SCHEME) != 0) return std::nullopt;
    std::string rest = url.substr(SCHEME.size());
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    Address address;
    address.target = slash == std::string::npos ? "/" : rest.substr(slash);
    // A bracketed IPv6 literal has colons of its own, so the port is looked for after the closing
    // bracket. In "[::1]:443" the bracket closes at index 4, the host is the three characters from
    // index 1, and the port starts at index 6.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos || close + 1 >= authority.size() || authority[close + 1] != ':') {
            return std::nullopt;
        }
        address.host = authority.substr(1, close - 1);
        address.port = authority.substr(close + 2);
        address.hostHeader = "[" + address.host + "]:" + address.port;
    } else {
        auto colon = authority.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        address.host = authority.substr(0, colon);
        address.port = authority.substr(colon + 1);
        address.hostHeader = authority;
    }
    // The length and digit checks come before std::stoi, which would throw on text that is not a
    // number or too large for an int. Five digits can still exceed the port range, as 70000 does,
    // hence the range check after it.
    if (address.host.empty() || address.port.empty() || address.port.size() > 5) return std::nullopt;
    for (char c : address.port) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    auto port = std::stoi(address.port);
    if (port < 1 || port > 65535) return std::nullopt;
    return address;
}

// The fixed answer for the address among "HOST:PORT:ADDRESS[,ADDRESS...]" entries: empty when no entry names its
// host and port, nullopt when the one that does lists something that is not an address.
std::optional<std::vector<tcp::endpoint>> FixedEndpoints(const std::vector<std::string>& entries,
                                                         const Address& address) {
    const std::string prefix = address.host + ":" + address.port + ":";
    // The first entry with this host and port decides; later ones for the same pair are not looked
    // at. The comparison is case-sensitive.
    for (const auto& entry : entries) {
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::vector<tcp::endpoint> endpoints;
        std::istringstream list(entry.substr(prefix.size()));
        for (std::string item; std::getline(list, item, ',');) {
            // The address parser takes IPv6 without brackets, so "[::1]" is cut down to "::1".
            if (item.size() > 2 && item.front() == '[' && item.back() == ']') item = item.substr(1, item.size() - 2);
            boost::system::error_code ec;
            auto ip = asio::ip::make_address(item, ec);
            // One bad item rejects the whole entry instead of being skipped, and so does an empty
            // item between two commas. Connect then returns false.
            if (ec) return std::nullopt;
            endpoints.emplace_back(ip, static_cast<unsigned short>(std::stoi(address.port)));
        }
        if (endpoints.empty()) return std::nullopt;
        return endpoints;
    }
    return std::vector<tcp::endpoint>{};
}

// Main-thread side of the client. Work posted from the network thread holds it weakly, so nothing runs once the
// client is gone; the epoch drops what an earlier Connect or a Close has overtaken.
struct MainSide {
    std::unordered_map<std::string, SocketIoClient::EventHandler> handlers;
    std::unordered_map<std::string, SocketIoClient::TextHandler> textHandlers;
    SocketIoClient::StateHandler onState;
    SocketIoClient::ErrorHandler onError;
    State state = State::Closed;
    // Raised by each Connect and Close. Link stamps its posts with the epoch it was last given: if
    // epoch 1 still has an event queued when Connect moves to 2, that event no longer matches and
    // is discarded.
    std::uint64_t epoch = 0;
};

// The network side: one connection attempt at a time, its timers and the re-open delay, all on one strand.
class Link : public std::enable_shared_from_this<Link> {
public:
    Link(asio::io_context& ioc, MainThreadQueue& queue, std::weak_ptr<MainSide> main, SocketIoClient::Settings settings)
        : strand_(asio::make_strand(ioc)),
          queue_(queue),
          main_(std::move(main)),
          settings_(std::move(settings)),
          resolver_(strand_),
          deadline_(strand_),
          liveness_(strand_),
          reconnect_(strand_) {}

    Strand& GetStrand() { return strand_; }

    // Replaces whatever was running. The epoch is set first so that everything posted from here on
    // carries the new one, and the old connection is abandoned without a report, since the main
    // side has already moved on.
    void Start(std::uint64_t epoch, Address address, std::shared_ptr<ssl::context> context) {
        epoch_ = epoch;
        address_ = std::move(address);
        context_ = std::move(context);
        closedOnPurpose_ = false;
        reconnect_.cancel();
        Abandon();
        Attempt();
    }

    // Drops the frame unless it was emitted under the current epoch and the session is open.
    // Nothing is kept for later, so an event emitted while still connecting is lost.
    void Send(std::uint64_t epoch, std::string frame) {
        if (epoch != epoch_ || !conn_ || conn_->phase != Phase::Open) return;
        Write(conn_, std::move(frame));
    }

    // Takes the new epoch so that the final Closed report is accepted by the main side. With no
    // connection, for instance while waiting to reconnect, Closed is reported right away.
    void Close(std::uint64_t epoch) {
        epoch_ = epoch;
        closedOnPurpose_ = true;
        reconnect_.cancel();
        auto conn = conn_;
        if (!conn) {
            PostState(State::Closed);
            return;
        }
        // Before the session is open there is nothing to say goodbye to, so the socket is shut
        // without a close handshake.
        if (conn->phase != Phase::Open) {
            Finish(conn);
            return;
        }
        // The disconnect packet queues behind frames already waiting, so those still go out first.
        // Once the queue is empty, WriteNext starts the websocket close.
        Write(conn, "41");
        conn->leaving = true;
        conn->closeWhenDrained = true;
        if (!conn->writing) StartClose(conn);
        // Bounds both the draining of the queue and the close handshake, so a server that stops
        // reading cannot hold the state at Closing.
        deadline_.expires_after(CLOSE_TIMEOUT);
        deadline_.async_wait([self = shared_from_this(), conn](boost::system::error_code ec) {
            if (!ec) self->Finish(conn);
        });
    }

    void Shutdown() {
        closedOnPurpose_ = true;
        reconnect_.cancel();
        resolver_.cancel();
        Abandon();
    }

private:
    // The order a connection moves through: Opening covers resolving up to the websocket upgrade,
    // AwaitOpen waits for the server's "0" packet, AwaitConnect for its answer to our "40". Events
    // pass in Open only; Closing takes no more writes.
    enum class Phase { Opening, AwaitOpen, AwaitConnect, Open, Closing };

    struct Conn {
        // The parameter hides the member of the same name and has been moved from, so the stream
        // must be built from this->context. That works because the context is declared, and so
        // initialised, before the stream.
        Conn(Strand& strand, std::shared_ptr<ssl::context> context)
            : context(std::move(context)), ws(strand, *this->context) {}
        std::shared_ptr<ssl::context> context;  // outlives the stream that uses it
        WsStream ws;
        beast::flat_buffer buffer;
        // The front element is the one being sent while writing is true. It must stay in place
        // until its write completes.
        std::deque<std::string> writes;
        bool writing = false;
        bool closeWhenDrained = false;
        bool leaving = false;  // Close was called: nothing more is handed out
        Phase phase = Phase::Opening;
        // OnRead sets this before it handles a frame, so it already holds a real time when
        // HandleOpen starts the silence watch.
        Clock::time_point lastHeard;
        Clock::duration silenceLimit{};
    };
    using ConnPtr = std::shared_ptr<Conn>;

    // Each attempt gets a fresh Conn, and that pointer also serves as its identity: handlers hold
    // their own reference and compare it with conn_, so a late completion from an abandoned
    // attempt does nothing.
    void Attempt() {
        auto conn = std::make_shared<Conn>(strand_, context_);
        conn_ = conn;
        PostState(State::Connecting);
        // One deadline spans the whole attempt, from resolving to the server's "40", and is
        // cancelled when the session opens.
        deadline_.expires_after(Millis(settings_.connectTimeoutSeconds));
        deadline_.async_wait([self = shared_from_this(), conn](boost::system::error_code ec) {
            // Cancelling a timer cannot recall a wait that has already expired and is queued to
            // run, so the phase is checked too. Otherwise a session opened at the last moment
            // could be dropped.
            if (!ec && conn->phase != Phase::Open) self->Drop(conn, "connect timed out");
        });
        if (!address_.fixed.empty()) return ConnectAny(conn, address_.fixed);
        resolver_.async_resolve(address_.host, address_.port,
            [self = shared_from_this(), conn](boost::system::error_code ec, tcp::resolver::results_type results) {
                if (conn != self->conn_) return;
                if (ec) return self->Drop(conn, "resolve: " + ec.message());
                self->ConnectAny(conn, std::vector<tcp::endpoint>(results.begin(), results.end()));
            });
    }

    // Every address in turn until one takes the connection: a name may lead with an address nothing listens on
    // (localhost as ::1 before 127.0.0.1).
    void ConnectAny(const ConnPtr& conn, const std::vector<tcp::endpoint>& endpoints) {
        auto& tcpStream = beast::get_lowest_layer(conn->ws);
        tcpStream.expires_after(Millis(settings_.connectTimeoutSeconds));
        tcpStream.async_connect(endpoints, [self = shared_from_this(), conn](boost::system::error_code ec,
                                                                           const tcp::endpoint&) {
            self->OnTcp(conn, ec);
        });
    }

    void OnTcp(const ConnPtr& conn, boost::system::error_code ec) {
        // The connection may have been abandoned while this step was pending; going on would work
        // on a closed socket for an attempt nobody follows.
        if (conn != conn_) return;
        if (ec) return Drop(conn, "connect: " + ec.message());
        // Game events are small and latency-bound: no waiting to coalesce them.
        beast::get_lowest_layer(conn->ws).socket().set_option(tcp::no_delay(true), ec);
        auto& tls = conn->ws.next_layer();
        // SNI carries a host name only; an address literal is not sent.
        if (!IsIpAddress(address_.host)) SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str());
        // Both settings are needed: verify_peer makes an untrusted certificate chain fail the
        // handshake, and the callback also requires the certificate to name the host that was
        // asked for.
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(address_.host));
        tls.async_handshake(ssl::stream_base::client,
            [self = shared_from_this(), conn](boost::system::error_code ec2) { self->OnTls(conn, ec2); });
    }

    void OnTls(const ConnPtr& conn, boost::system::error_code ec) {
        if (conn != conn_) return;
        if (ec) return Drop(conn, "tls: " + ec.message());
        // The websocket layer keeps its own timeouts from here on.
        beast::get_lowest_layer(conn->ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = Millis(settings_.connectTimeoutSeconds);
        // Silence is judged by WatchSilence from the ping times the server announces, so the
        // websocket layer's own idle timeout and pings stay off. Its handshake timeout still
        // covers the upgrade.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        conn->ws.set_option(timeouts);
        // Applies until the open packet has been read; HandleOpen replaces it when the server
        // announces its own maxPayload.
        conn->ws.read_message_max(settings_.defaultMaxPayload);
        conn->ws.text(true);
        conn->ws.async_handshake(address_.hostHeader, address_.target,
            [self = shared_from_this(), conn](boost::system::error_code ec2) {
                if (conn != self->conn_) return;
                if (ec2) return self->Drop(conn, "upgrade: " + ec2.message());
                conn->phase = Phase::AwaitOpen;
                self->Read(conn);
            });
    }

    void Read(const ConnPtr& conn) {
        conn->ws.async_read(conn->buffer, [self = shared_from_this(), conn](boost::system::error_code ec, std::size_t) {
            self->OnRead(conn, ec);
        });
    }

    void OnRead(const ConnPtr& conn, boost::system::error_code ec) {
        if (conn != conn_) return;
        if (ec) {
            // While closing, a failed read is the expected end and not an error to report. This
            // handler and the one of async_close may both get here; the second finds conn_ already
            // cleared and does nothing.
            if (conn->phase == Phase::Closing) return Finish(conn);
            return Drop(conn, ec == websocket::error::closed ? "closed by the server" : "read: " + ec.message());
        }
        // The text is copied out and the buffer emptied before the next read, which would
        // otherwise append its message to this one.
        std::string frame = beast::buffers_to_string(conn->buffer.data());
        conn->buffer.consume(conn->buffer.size());
        // Any frame counts as a sign of life, whatever its type, so this comes before the frame is
        // looked at.
        conn->lastHeard = Clock::now();
        Handle(conn, frame);
        // Handling the frame may have dropped the connection. Reading on then would start an
        // operation on an abandoned stream.
        if (conn == conn_) Read(conn);
    }

    void Handle(const ConnPtr& conn, const std::string& frame) {
        if (frame.empty()) return;
        if (conn->phase == Phase::AwaitOpen) return HandleOpen(conn, frame);
        switch (frame.front()) {
            // A bare "2" is the server's ping and must be answered with "3", or the server will
            // take the link for dead.
            case '2':
                if (frame.size() == 1) Write(conn, "3");
                return;
            case '1':
                return Drop(conn, "closed by the server");
            case '4':
                return HandleMessage(conn, frame);
            default:
                return;  // pong, noop and the like carry nothing for us
        }
    }

    // The server's first frame must be "0" followed by a JSON object. Parsing is told not to
    // throw, so malformed text yields a value that is not an object and ends in the same Drop.
    void HandleOpen(const ConnPtr& conn, const std::string& frame) {
        auto open = nlohmann::json::parse(frame.begin() + 1, frame.end(), nullptr, false);
        if (frame.front() != '0' || !open.is_object()) return Drop(conn, "no open packet");
        auto number = [&](const char* key) -> std::uint64_t {
            auto it = open.find(key);
            // A key that is absent, negative, fractional or not a number counts as 0. For the ping
            // times that is fatal; for maxPayload it leaves the default limit in force.
            return it != open.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
        };
        auto pingInterval = number("pingInterval");
        auto pingTimeout = number("pingTimeout");
        auto maxPayload = number("maxPayload");
        if (pingInterval == 0 || pingTimeout == 0) return Drop(conn, "open packet without ping times");
        if (maxPayload > 0) conn->ws.read_message_max(maxPayload);
        // The longest silence a healthy server can cause: a ping is due after the interval, and
        // the timeout is the grace on top. With 25000 and 20000 ms the limit is 45 seconds.
        conn->silenceLimit = std::chrono::milliseconds(pingInterval + pingTimeout);
        conn->phase = Phase::AwaitConnect;
        WatchSilence(conn, conn->silenceLimit);
        Write(conn, "40");
    }

    void HandleMessage(const ConnPtr& conn, const std::string& frame) {
        if (frame.size() < 2) return;
        switch (frame[1]) {
            case '0':
                // A repeated "40" is ignored, so Open is entered once per connection. The connect
                // deadline ends here and not at the websocket upgrade, because a server may accept
                // the upgrade and then never answer.
                if (conn->phase == Phase::AwaitConnect) {
                    conn->phase = Phase::Open;
                    deadline_.cancel();
                    PostState(State::Open);
                }
                return;
            case '4': {
                // The size check above guarantees two characters to skip. A bare "44" leaves
                // nothing to parse and is reported as plain "refused", while "44" with
                // {"message":"full"} becomes "refused: full".
                auto data = nlohmann::json::parse(frame.begin() + 2, frame.end(), nullptr, false);
                std::string message = "refused";
                if (data.is_object() && data.contains("message") && data["message"].is_string()) {
                    message += ": " + data["message"].get<std::string>();
                }
                // A refusal is the server's answer, not a lost link: trying again would only repeat it.
                closedOnPurpose_ = true;
                return Drop(conn, message);
            }
            case '1':
                // Unlike a refusal, this leaves closedOnPurpose_ alone, so the link is tried again
                // after the delay.
                return Drop(conn, "disconnected by the server");
            case '2':
                // The phase stays Open while the disconnect packet drains, so leaving is what
                // keeps events from being handed out after Close.
                if (conn->phase != Phase::Open || conn->leaving) return;
                // Names listed in textEvents have their payload passed on as raw text without
                // going through DecodeEvent. They reach OnText handlers only, even if On was
                // called for the same name.
                if (!settings_.textEvents.empty()) {
                    std::string_view payload;
                    auto name = SocketIoPacket::DecodeEventName(frame, &payload);
                    if (!name) return;
                    if (std::find(settings_.textEvents.begin(), settings_.textEvents.end(), *name) !=
                        settings_.textEvents.end()) {
                        // The payload is turned into a string of its own because the handler runs
                        // later on the main thread, when this frame is gone.
                        return PostText(std::move(*name), std::string(payload));
                    }
                }
                if (auto event = SocketIoPacket::DecodeEvent(frame)) PostEvent(std::move(*event));
                return;
            default:
                return;
        }
    }

    // Fires once the link has been silent for the limit; every received frame moves the limit on.
    void WatchSilence(const ConnPtr& conn, Clock::duration wait) {
        liveness_.expires_after(wait);
        liveness_.async_wait([self = shared_from_this(), conn](boost::system::error_code ec) {
            if (ec || conn != self->conn_) return;
            auto silent = Clock::now() - conn->lastHeard;
            if (silent >= conn->silenceLimit) return self->Drop(conn, "ping timeout");
            // The timer is not restarted for each frame; it works out what is left when it fires.
            // With a limit of 45 s and the last frame 15 s ago, it waits another 30 s.
            self->WatchSilence(conn, conn->silenceLimit - silent);
        });
    }

    void Write(const ConnPtr& conn, std::string frame) {
        if (conn->phase == Phase::Closing) return;
        conn->writes.push_back(std::move(frame));
        // A websocket stream allows one write at a time, so a frame arriving during a write is
        // just queued and WriteNext picks it up when that write completes.
        if (!conn->writing) WriteNext(conn);
    }

    void WriteNext(const ConnPtr& conn) {
        if (conn->writes.empty()) {
            conn->writing = false;
            if (conn->closeWhenDrained) StartClose(conn);
            return;
        }
        conn->writing = true;
        // The buffer only points at the string, which therefore stays in the queue until the
        // completion pops it. Adding to the back of a deque does not move the front element.
        conn->ws.async_write(asio::buffer(conn->writes.front()),
            [self = shared_from_this(), conn](boost::system::error_code ec, std::size_t) {
                if (conn != self->conn_) return;
                if (ec) {
                    conn->writing = false;
                    if (conn->phase == Phase::Closing) return self->Finish(conn);
                    return self->Drop(conn, "write: " + ec.message());
                }
                conn->writes.pop_front();
                self->WriteNext(conn);
            });
    }

    void StartClose(const ConnPtr& conn) {
        if (conn->phase == Phase::Closing) return;
        // Set before async_close so that the pending read, which ends as a result of the close, is
        // taken as Finish and not as a lost link.
        conn->phase = Phase::Closing;
        conn->ws.async_close(websocket::close_code::normal,
            [self = shared_from_this(), conn](boost::system::error_code) { self->Finish(conn); });
    }

    // The link ended without our asking: report it and, unless closed on purpose, try again after the delay.
    void Drop(const ConnPtr& conn, const std::string& reason) {
        if (conn != conn_) return;
        // Clears conn_ first, so completions of the operations this cuts short are ignored and the
        // link is reported lost once.
        Abandon();
        PostError(reason);
        PostState(State::Closed);
        if (closedOnPurpose_) return;
        reconnect_.expires_after(Millis(settings_.reconnectDelaySeconds));
        reconnect_.async_wait([self = shared_from_this(), epoch = epoch_](boost::system::error_code ec) {
            // Checked again on firing, because a Connect or Close may have come after the timer
            // expired but before this handler ran.
            if (ec || self->closedOnPurpose_ || epoch != self->epoch_ || self->conn_) return;
            self->Attempt();
        });
    }

    // A close we asked for has completed (or given up waiting).
    void Finish(const ConnPtr& conn) {
        if (conn != conn_) return;
        Abandon();
        PostState(State::Closed);
    }

    // Closing the socket makes pending operations complete with an error. Their handlers still own
    // the Conn, so it is freed when the last of them has run, and frames not yet sent go with it.
    void Abandon() {
        deadline_.cancel();
        liveness_.cancel();
        if (!conn_) return;
        beast::get_lowest_layer(conn_->ws).close();
        conn_.reset();
    }

    void PostState(State state) {
        queue_.Post([main = main_, epoch = epoch_, state] {
            auto side = main.lock();
            // A state equal to the current one is not reported. The first Connecting after Connect
            // is therefore silent, since Connect has already set it, while the one of a later
            // reconnect does reach the handler.
            if (!side || side->epoch != epoch || side->state == state) return;
            side->state = state;
            // The handler is copied before the call so that it may replace itself, and the locked
            // pointer keeps the main side alive should it destroy the client.
            if (auto handler = side->onState) handler(state);
        });
    }

    void PostError(std::string reason) {
        queue_.Post([main = main_, epoch = epoch_, reason = std::move(reason)] {
            auto side = main.lock();
            if (!side || side->epoch != epoch) return;
            if (auto handler = side->onError) handler(reason);
        });
    }

    void PostText(std::string name, std::string payload) {
        queue_.Post([main = main_, epoch = epoch_, name = std::move(name), payload = std::move(payload)] {
            auto side = main.lock();
            if (!side || side->epoch != epoch) return;
            auto it = side->textHandlers.find(name);
            if (it == side->textHandlers.end()) return;
            auto handler = it->second;  // the handler may replace itself
            if (handler) handler(payload);
        });
    }

    void PostEvent(SocketIoPacket::Event event) {
        queue_.Post([main = main_, epoch = epoch_, event = std::move(event)] {
            auto side = main.lock();
            if (!side || side->epoch != epoch) return;
            auto it = side->handlers.find(event.name);
            if (it == side->handlers.end()) return;
            auto handler = it->second;  // the handler may replace itself
            if (handler) handler(event.payload);
        });
    }

    // Declared before the resolver and the timers, which are built from it. Their handlers and the
    // stream's thus run one after another, and the fields below need no lock.
    Strand strand_;
    MainThreadQueue& queue_;
    std::weak_ptr<MainSide> main_;
    SocketIoClient::Settings settings_;
    tcp::resolver resolver_;
    // Serves two purposes in turn: the limit on a connection attempt, then the limit on a close.
    // Setting a new expiry cancels the earlier wait.
    asio::steady_timer deadline_;
    asio::steady_timer liveness_;
    asio::steady_timer reconnect_;
    std::uint64_t epoch_ = 0;
    Address address_;
    std::shared_ptr<ssl::context> context_;
    ConnPtr conn_;
    bool closedOnPurpose_ = true;
};

}  // namespace

// Owns the thread and both sides. The io_context is declared before the guard and the link that
// use it, and the thread starts in the constructor body, when every member is ready.
struct SocketIoClient::Impl {
    Impl(MainThreadQueue& queue, Settings settings)
        : settings(settings),
          main(std::make_shared<MainSide>()),
          work(asio::make_work_guard(ioc)),
          link(std::make_shared<Link>(ioc, queue, main, std::move(settings))) {
        thread = std::thread([this] {
            for (;;) {
                try {
                    // Returns once the context is stopped; the work guard keeps it from returning
                    // merely because nothing is pending. After an exception, run() may be called
                    // again without a restart.
                    ioc.run();
                    return;
                } catch (...) {
                    // A handler must not end the network thread; keep serving the others.
                }
            }
        });
    }

    ~Impl() {
        // Goes first, so callbacks still waiting in the main-thread queue find their weak pointer
        // expired and do nothing.
        main.reset();
        asio::post(link->GetStrand(), [l = link] { l->Shutdown(); });
        work.reset();
        ioc.stop();
        // Waits for a handler in progress to return, so no network code is running when the link
        // is released.
        if (thread.joinable()) thread.join();
        link.reset();
        // Destroying the io_context frees the handlers still pending, and with them the connection.
    }

    template <class F>
    void OnStrand(F&& task) {
        asio::post(link->GetStrand(), std::forward<F>(task));
    }

    Settings settings;
    std::shared_ptr<MainSide> main;
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::shared_ptr<Link> link;
    std::thread thread;
};

SocketIoClient::SocketIoClient(MainThreadQueue& queue) : SocketIoClient(queue, Settings{}) {}

SocketIoClient::SocketIoClient(MainThreadQueue& queue, Settings settings)
    : impl_(std::make_unique<Impl>(queue, std::move(settings))) {}

SocketIoClient::~SocketIoClient() = default;

// Every failure returns before the epoch is raised, so a rejected URL, fixed address or CA file
// leaves an existing connection untouched. True means the attempt was started; its outcome arrives
// through the state and error handlers.
bool SocketIoClient::Connect(const std::string& url) {
    auto address = ParseAddress(url);
    if (!address) return false;
    auto fixed = FixedEndpoints(impl_->settings.resolve, *address);
    if (!fixed) return false;
    address->fixed = std::move(*fixed);
    // Built anew for each Connect and then shared by all reconnect attempts that follow from it.
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    boost::system::error_code ec;
    context->set_default_verify_paths(ec);
    if (!impl_->settings.extraCaFile.empty()) {
        context->load_verify_file(impl_->settings.extraCaFile, ec);
        if (ec) return false;
    }
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    auto& main = *impl_->main;
    auto epoch = ++main.epoch;
    main.state = State::Connecting;
    impl_->OnStrand([link = impl_->link, epoch, address = std::move(*address), context]() mutable {
        link->Start(epoch, std::move(address), std::move(context));
    });
    return true;
}

// Handlers are looked up when an event is delivered, so one may be set before or after Connect.
// They stay in place across reconnects and Close, and a second call for the same name replaces the
// first.
void SocketIoClient::On(const std::string& eventName, EventHandler handler) {
    impl_->main->handlers[eventName] = std::move(handler);
}

// Takes effect for names listed in Settings::textEvents; other events are not delivered as text.
void SocketIoClient::OnText(const std::string& eventName, TextHandler handler) {
    impl_->main->textHandlers[eventName] = std::move(handler);
}

void SocketIoClient::OnStateChange(StateHandler handler) { impl_->main->onState = std::move(handler); }

void SocketIoClient::OnError(ErrorHandler handler) { impl_->main->onError = std::move(handler); }

void SocketIoClient::Emit(const std::string& name) {
    impl_->OnStrand([link = impl_->link, epoch = impl_->main->epoch, frame = SocketIoPacket::EncodeEvent(name)]() mutable {
        link->Send(epoch, std::move(frame));
    });
}

// The frame is encoded here on the calling thread, so the payload need not outlive the call. The
// epoch is captured with it, and Link::Send drops the frame if another Connect or Close gets there
// first.
void SocketIoClient::Emit(const std::string& name, const nlohmann::json& payload) {
    impl_->OnStrand(
        [link = impl_->link, epoch = impl_->main->epoch, frame = SocketIoPacket::EncodeEvent(name, payload)]() mutable {
            link->Send(epoch, std::move(frame));
        });
}

void SocketIoClient::Close() {
    auto& main = *impl_->main;
    auto epoch = ++main.epoch;
    // The final Closed is reported only if it changes the state, so closing a client that is
    // already closed calls no handler.
    if (main.state != State::Closed) main.state = State::Closing;
    impl_->OnStrand([link = impl_->link, epoch] { link->Close(epoch); });
}

// The state as the main thread last learned it; the network side may be ahead until its queued
// reports have run.
SocketIoClient::State SocketIoClient::GetState() const { return impl_->main->state; }

}  // namespace tp
