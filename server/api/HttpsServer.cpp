#include "server/api/HttpsServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/api/ConnectionLimiter.h"
#include "server/api/Logger.h"
#include "server/api/ProxyHeader.h"
#include "server/api/RateLimiter.h"

namespace tp::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t HEADER_ALLOWANCE = 8 * 1024;  // room for the other header lines beside a long target
// A balancer's PROXY header with its extensions; HAProxy sends well under this.
constexpr std::size_t PROXY_HEADER_LIMIT = 4 * 1024;
constexpr std::uint8_t TLS_HANDSHAKE = 0x16;  // the first byte of a TLS client's first record
// The limiter's key for a balancer's connection until its header names the client.
const std::string PROXY_PLACE = "proxy ";

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Session;

}  // namespace

struct HttpsServer::Impl : std::enable_shared_from_this<HttpsServer::Impl> {
    // What a connection is doing, for choosing one to close when places run short.
    enum class Stage { Waiting, Busy, Idle };  // Waiting: for the handshake or the first request
    struct Held {
        std::weak_ptr<Session> session;
        Stage stage = Stage::Waiting;
        double since = 0;
        bool closing = false;
    };

    Options options;
    Handler handler;
    Logger* log = nullptr;
    ConnectionLimiter connections;
    RateLimiter rates;
    ssl::context tls{ssl::context::tls_server};
    net::io_context context;
    std::vector<tcp::acceptor> acceptors;
    std::vector<std::thread> threads;
    std::mutex heldMutex;
    std::unordered_map<const Session*, Held> held;

    Impl(const Options& o, Handler h, Logger* l)
        : options(o),
          handler(std::move(h)),
          log(l),
          connections(o.maxConnections, o.maxConnectionsPerAddress, o.addressSharePercent),
          rates(o.requestsPerSecond, o.requestBurst),
          context(o.threads) {}

    void Log(const std::string& line) {
        if (log) log->Write(line);
    }
    bool TrustsProxy(const std::string& address) const {
        return std::find(options.trustedProxies.begin(), options.trustedProxies.end(), address) !=
               options.trustedProxies.end();
    }
    void Accept(tcp::acceptor& acceptor);

    void Track(const Session* key, std::weak_ptr<Session> session) {
        std::lock_guard lock(heldMutex);
        held[key] = {std::move(session), Stage::Waiting, SteadySeconds(), false};
    }
    void Mark(const Session* key, Stage stage) {
        std::lock_guard lock(heldMutex);
        auto it = held.find(key);
        if (it == held.end()) return;
        it->second.stage = stage;
        if (stage == Stage::Idle) it->second.since = SteadySeconds();
    }
    void Forget(const Session* key) {
        std::lock_guard lock(heldMutex);
        held.erase(key);
    }
    bool UnderPressure() const {
        int level = static_cast<int>(static_cast<long long>(options.maxConnections) * options.pressurePercent / 100);
        return connections.Open() >= std::max(1, level);
    }
    void MakeRoom();
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    // `place`: the limiter's key the connection holds; `proxied`: it comes from a trusted balancer whose PROXY header
    // comes first and names the client.
    Session(tcp::socket socket, std::shared_ptr<HttpsServer::Impl> owner, std::string peer, std::string place,
            bool proxied)
        : stream_(std::move(socket), owner->tls),
          owner_(owner),
          options_(owner->options),
          peer_(std::move(peer)),
          place_(std::move(place)),
          proxied_(proxied) {}

    ~Session() {
        if (auto owner = owner_.lock()) {
            owner->Forget(this);
            Release(*owner);
        }
    }

    // Gives up the place at once (another connection takes it) and closes on the connection's own strand.
    void CloseEarly() {
        if (auto owner = owner_.lock()) Release(*owner);
        net::post(stream_.get_executor(), [self = shared_from_this()] { beast::get_lowest_layer(self->stream_).close(); });
    }

    void Start() {
        if (auto owner = owner_.lock()) owner->Track(this, weak_from_this());
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(options_.requestTimeoutSeconds));
        if (proxied_) return ReadProxyHeader();
        stream_.async_handshake(ssl::stream_base::server,
                                [self = shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
    }

private:
    void Release(HttpsServer::Impl& owner) {
        std::lock_guard lock(placeMutex_);
        if (!released_) owner.connections.Release(place_);
        released_ = true;
    }
    // Takes the client's place in the limiter instead of the balancer's; false when it has no room or the place is
    // already given up.
    bool MovePlace(HttpsServer::Impl& owner) {
        std::lock_guard lock(placeMutex_);
        if (released_ || !owner.connections.Move(place_, peer_)) return false;
        place_ = peer_;
        return true;
    }

    void OnHandshake(beast::error_code ec) {
        if (ec) return;  // scanners and clients that do not trust us; nothing to answer
        Read();
    }

    void ReadProxyHeader() {
        const std::size_t have = proxyBytes_.size();
        proxyBytes_.resize(have + 512);
        beast::get_lowest_layer(stream_).async_read_some(
            net::buffer(proxyBytes_.data() + have, 512),
            [self = shared_from_this(), have](beast::error_code ec, std::size_t n) {
                self->proxyBytes_.resize(have + n);
                if (ec) return;
                self->OnProxyBytes();
            });
    }

    void OnProxyBytes() {
        auto header = ProxyHeader::Parse(proxyBytes_);
        if (header.state == ProxyHeader::State::NeedMore && proxyBytes_.size() < PROXY_HEADER_LIMIT)
            return ReadProxyHeader();
        auto owner = owner_.lock();
        if (!owner) return;
        // A TLS handshake straight away: the balancer's host speaking for itself, under its own address's limits.
        const bool direct = header.state == ProxyHeader::State::Invalid && proxyBytes_.front() == TLS_HANDSHAKE;
        if (header.state != ProxyHeader::State::Done && !direct) {
            owner->Log("no PROXY header from the balancer " + peer_ + "; closed");
            return beast::get_lowest_layer(stream_).close();
        }
        if (direct) header.length = 0;
        if (header.source) peer_ = *header.source;
        // The client's own limit holds from here, as if it had come directly.
        if (!MovePlace(*owner)) {
            owner->Log("too many connections from " + peer_ + " behind the balancer; closed");
            return beast::get_lowest_layer(stream_).close();
        }
        // The client's first bytes may have come with the header: the handshake starts from them.
        proxyBytes_.erase(proxyBytes_.begin(), proxyBytes_.begin() + static_cast<std::ptrdiff_t>(header.length));
        stream_.async_handshake(ssl::stream_base::server, net::buffer(proxyBytes_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->proxyBytes_ = {};
                                    self->OnHandshake(ec);
                                });
    }

    void Read() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(options_.maxTargetBytes + HEADER_ALLOWANCE));
        parser_->body_limit(options_.maxBodyBytes);
        int seconds = first_ ? options_.requestTimeoutSeconds : options_.idleTimeoutSeconds;
        if (!first_) Mark(HttpsServer::Impl::Stage::Idle);
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(seconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        first_ = false;
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
            return Shutdown();
        if (ec) {
            // Malformed or oversized: answer once, then close.
            HttpAnswer answer;
            answer.status = 400;
            answer.body = "Bad request\n";
            return Write(std::move(answer), false, false);
        }
        Mark(HttpsServer::Impl::Stage::Busy);
        auto request = parser_->release();
        bool keepAlive = request.keep_alive();
        bool head = request.method() == http::verb::head;
        if (request.target().size() > options_.maxTargetBytes) {
            HttpAnswer answer;
            answer.status = 400;
            answer.body = "Request too long\n";
            return Write(std::move(answer), false, false);
        }
        auto owner = owner_.lock();
        if (!owner) return;
        if (!owner->rates.Allow(peer_, SteadySeconds())) {
            HttpAnswer answer;
            answer.status = 429;
            answer.body = "Too many requests\n";
            return Write(std::move(answer), keepAlive, head);
        }
        HttpRequest exchange;
        exchange.method = std::string(request.method_string());
        exchange.target = std::string(request.target());
        exchange.contentType = std::string(request[http::field::content_type]);
        exchange.body = std::move(request.body());
        exchange.peer = peer_;
        // The logic may take its time; the write below sets its own time-out.
        beast::get_lowest_layer(stream_).expires_never();
        std::weak_ptr<HttpsServer::Impl> weakOwner = owner_;
        owner->handler(std::move(exchange),
                       [self = shared_from_this(), weakOwner, keepAlive, head](HttpAnswer answer) {
                           auto alive = weakOwner.lock();
                           if (!alive) return;
                           net::post(self->stream_.get_executor(),
                                     [self, answer = std::move(answer), keepAlive, head]() mutable {
                                         self->Write(std::move(answer), keepAlive, head);
                                     });
                       });
    }

    void Write(HttpAnswer answer, bool keepAlive, bool head) {
        if (answer.status >= 400)
            if (auto owner = owner_.lock())
                owner->Log("http " + std::to_string(answer.status) + " to " + peer_);
        response_ = {};
        response_.result(static_cast<unsigned>(answer.status));
        response_.version(11);
        response_.set(http::field::server, "teenpatti-server");
        response_.set(http::field::content_type, answer.contentType);
        if (!answer.allow.empty()) response_.set(http::field::allow, answer.allow);
        response_.keep_alive(keepAlive);
        if (head) {
            response_.content_length(answer.body.size());
        } else {
            response_.body() = std::move(answer.body);
            response_.prepare_payload();
        }
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(options_.requestTimeoutSeconds));
        http::async_write(stream_, response_,
                          [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              if (keepAlive) self->Read();
                              else self->Shutdown();
                          });
    }

    void Shutdown() {
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
        stream_.async_shutdown([self = shared_from_this()](beast::error_code) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    void Mark(HttpsServer::Impl::Stage stage) {
        if (auto owner = owner_.lock()) owner->Mark(this, stage);
    }

    beast::ssl_stream<beast::tcp_stream> stream_;
    std::weak_ptr<HttpsServer::Impl> owner_;
    std::mutex placeMutex_;  // the place is given up from the accepting thread too
    bool released_ = false;  // the place in the limiter was given back
    HttpsServer::Options options_;
    std::string peer_;   // the client's address
    std::string place_;  // the limiter's key this connection holds
    bool proxied_;
    std::vector<std::uint8_t> proxyBytes_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    bool first_ = true;
};

}  // namespace

void HttpsServer::Impl::MakeRoom() {
    std::shared_ptr<Session> victim;
    {
        std::lock_guard lock(heldMutex);
        const double now = SteadySeconds();
        Held* best = nullptr;
        for (auto& [key, entry] : held) {
            if (entry.closing || entry.stage == Stage::Busy) continue;
            const bool idle = entry.stage == Stage::Idle;
            if (!idle && now - entry.since < options.pressureGraceSeconds) continue;
            const bool bestIdle = best && best->stage == Stage::Idle;
            if (!best || (idle && !bestIdle) || (idle == bestIdle && entry.since < best->since)) best = &entry;
        }
        if (best) {
            best->closing = true;
            victim = best->session.lock();
        }
    }
    if (victim) victim->CloseEarly();
}

void HttpsServer::Impl::Accept(tcp::acceptor& acceptor) {
    // A raw pointer: the pending accept lives in this object's own context, so holding a share would keep it
    // alive forever.
    acceptor.async_accept(
        net::make_strand(context), [self = this, &acceptor](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted) return;
            if (!ec) {
                beast::error_code endpointError;
                auto endpoint = socket.remote_endpoint(endpointError);
                std::string peer = endpointError ? std::string("unknown") : endpoint.address().to_string();
                // A trusted balancer's connection is held apart until its header names the client.
                const bool proxied = self->TrustsProxy(peer);
                const std::string place = proxied ? PROXY_PLACE + peer : peer;
                // Only an address within its own limit may push another connection out.
                if (self->UnderPressure() && (proxied || self->connections.AddressHasRoom(peer))) self->MakeRoom();
                if (self->connections.TryAcquire(place, proxied)) {
                    // Answers are written whole: no waiting to coalesce them with a later write (Nagle's delay on
                    // the TLS 1.3 session tickets held the first answer back by tens of milliseconds).
                    beast::error_code ignored;
                    socket.set_option(tcp::no_delay(true), ignored);
                    std::make_shared<Session>(std::move(socket), self->shared_from_this(), peer, place, proxied)
                        ->Start();
                } else {
                    beast::error_code ignored;
                    socket.close(ignored);
                }
            }
            self->Accept(acceptor);
        });
}

HttpsServer::HttpsServer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpsServer::~HttpsServer() { Stop(); }

std::unique_ptr<HttpsServer> HttpsServer::Start(const Options& options, Handler handler, Logger* log,
                                                std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<HttpsServer> {
        if (error) *error = message;
        return nullptr;
    };
    auto impl = std::make_shared<Impl>(options, std::move(handler), log);
    beast::error_code ec;
    impl->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                              ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                          ec);
    impl->tls.use_certificate_chain_file(options.certificate.string(), ec);
    if (ec) return fail("cannot read the certificate " + options.certificate.string() + ": " + ec.message());
    impl->tls.use_private_key_file(options.privateKey.string(), ssl::context::pem, ec);
    if (ec) return fail("cannot read the private key " + options.privateKey.string() + ": " + ec.message());

    if (options.bindAddresses.empty()) return fail("no bind address");
    impl->acceptors.reserve(options.bindAddresses.size());  // the pending accepts hold references
    std::uint16_t port = options.port;
    for (const auto& text : options.bindAddresses) {
        auto address = net::ip::make_address(text, ec);
        if (ec) return fail("bad bind address " + text);
        tcp::endpoint endpoint(address, port);
        auto& acceptor = impl->acceptors.emplace_back(impl->context);
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        // An IPv6 address takes that family alone, so an IPv4 address on the same port can be bound beside it.
        if (!ec && address.is_v6()) acceptor.set_option(net::ip::v6_only(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (!ec) port = acceptor.local_endpoint(ec).port();
        if (ec) return fail("cannot listen on " + text + ":" + std::to_string(port) + ": " + ec.message());
    }

    for (auto& acceptor : impl->acceptors) impl->Accept(acceptor);
    for (int i = 0; i < std::max(1, options.threads); ++i) impl->threads.emplace_back([impl = impl.get()] { impl->context.run(); });
    return std::unique_ptr<HttpsServer>(new HttpsServer(impl));
}

std::uint16_t HttpsServer::Port() const {
    beast::error_code ec;
    auto endpoint = impl_->acceptors.front().local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

int HttpsServer::OpenConnections() const { return impl_->connections.Open(); }

int HttpsServer::IdleConnections() const {
    std::lock_guard lock(impl_->heldMutex);
    int idle = 0;
    for (const auto& [key, entry] : impl_->held)
        if (entry.stage == Impl::Stage::Idle && !entry.closing) ++idle;
    return idle;
}

void HttpsServer::Stop() {
    if (!impl_) return;
    impl_->context.stop();
    for (auto& thread : impl_->threads)
        if (thread.joinable()) thread.join();
    impl_->threads.clear();
    // No network thread runs any more, so the acceptor may be touched from here.
    beast::error_code ignored;
    for (auto& acceptor : impl_->acceptors) acceptor.close(ignored);
}

}  // namespace tp::server
