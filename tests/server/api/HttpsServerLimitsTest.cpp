// The HTTPS server's fair limits, against a real server on loopback: clients come from different 127.x
// addresses, so one test can play an attacker's addresses and a normal client's.
#include "server/api/HttpsServer.h"

#include "tests/server/net/SocketIoTestTls.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tp::server {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

const test::SocketIoTestTls& Tls() {
    static const test::SocketIoTestTls tls;
    return tls;
}

// A blocking TLS client bound to a chosen local address. Its reads end at the latest when the server's own
// time-outs (a few seconds here) close the connection, so a failing test does not hang.
class Client {
public:
    // `proxyFor`: the client sits behind a balancer at `from`, whose PROXY header (version 2) names this address.
    Client(std::uint16_t port, std::string from, std::string proxyFor = {})
        : port_(port), from_(std::move(from)), proxyFor_(std::move(proxyFor)) {
        tls_.add_certificate_authority(asio::buffer(Tls().CaPem()));
        tls_.set_verify_mode(asio::ssl::verify_peer);
    }

    // TCP and the TLS handshake; false when the server turned the connection away.
    bool Connect() {
        boost::system::error_code ec;
        auto& socket = stream_.next_layer();
        socket.open(tcp::v4(), ec);
        if (!ec) socket.bind({asio::ip::make_address(from_), 0}, ec);
        if (!ec) socket.connect({asio::ip::make_address("127.0.0.1"), port_}, ec);
        if (!ec && !proxyFor_.empty()) asio::write(socket, asio::buffer(ProxyHeaderFor(proxyFor_)), ec);
        if (ec) return false;
        stream_.handshake(asio::ssl::stream_base::client, ec);
        return !ec;
    }

    // One kept-alive request; the status, or 0 when no answer came. The body goes to `Body()`.
    int Get() {
        http::request<http::empty_body> request(http::verb::get, "/getVersion", 11);
        request.set(http::field::host, "127.0.0.1");
        boost::system::error_code ec;
        http::write(stream_, request, ec);
        if (ec) return 0;
        http::response<http::string_body> response;
        http::read(stream_, buffer_, response, ec);
        body_ = response.body();
        return ec ? 0 : static_cast<int>(response.result_int());
    }
    const std::string& Body() const { return body_; }

    // True when the server ends the connection before it has said anything more.
    bool ClosedByServer() {
        char byte;
        boost::system::error_code ec;
        stream_.read_some(asio::buffer(&byte, 1), ec);
        return ec.failed();
    }

private:
    static std::vector<std::uint8_t> ProxyHeaderFor(const std::string& client) {
        std::vector<std::uint8_t> header = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51,
                                            0x55, 0x49, 0x54, 0x0A, 0x21, 0x11, 0x00, 0x0C};
        for (auto byte : asio::ip::make_address_v4(client).to_bytes()) header.push_back(byte);
        header.insert(header.end(), {127, 0, 0, 1, 0xC8, 0x22, 0x01, 0xBB});
        return header;
    }

    std::uint16_t port_;
    std::string from_;
    std::string proxyFor_;
    std::string body_;
    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_client};
    asio::ssl::stream<tcp::socket> stream_{io_, tls_};
    boost::beast::flat_buffer buffer_;
};

class HttpsServerLimitsTest : public ::testing::Test {
protected:
    // pressurePercent 100: nothing is pushed out before the cap.
    void Start(int maxConnections, int addressSharePercent, int pressurePercent,
               std::vector<std::string> trustedProxies = {}) {
        HttpsServer::Options options;
        options.maxConnections = maxConnections;
        options.addressSharePercent = addressSharePercent;
        options.pressurePercent = pressurePercent;
        options.pressureGraceSeconds = 0.05;
        auto folder = Tls().WriteFiles("https-limits");
        options.certificate = folder / "cert.pem";
        options.privateKey = folder / "key.pem";
        options.requestTimeoutSeconds = 5;
        options.idleTimeoutSeconds = 5;
        options.trustedProxies = std::move(trustedProxies);
        std::string error;
        server_ = HttpsServer::Start(
            options,
            [](HttpRequest request, HttpsServer::Reply reply) {
                reply(HttpAnswer{200, "text/plain", request.peer, {}});
            },
            nullptr, &error);
        ASSERT_TRUE(server_) << error;
    }

    std::unique_ptr<Client> Open(const std::string& from, const std::string& proxyFor = {}) {
        auto client = std::make_unique<Client>(server_->Port(), from, proxyFor);
        return client->Connect() ? std::move(client) : nullptr;
    }

    // The server counts a connection from accept on its own threads; a test waits for it before going on.
    void AwaitOpen(int count) {
        for (int i = 0; i < 500 && server_->OpenConnections() != count; ++i) std::this_thread::sleep_for(2ms);
        ASSERT_EQ(server_->OpenConnections(), count);
    }
    // An answered connection counts as idle once the server has finished writing to it.
    void AwaitIdle(int count) {
        for (int i = 0; i < 500 && server_->IdleConnections() != count; ++i) std::this_thread::sleep_for(2ms);
        ASSERT_EQ(server_->IdleConnections(), count);
    }

    std::unique_ptr<HttpsServer> server_;
};

TEST_F(HttpsServerLimitsTest, OneAddressGetsOnlyItsShareWhileAFreshAddressIsServed) {
    Start(8, 25, 100);
    auto first = Open("127.0.0.2");
    auto second = Open("127.0.0.2");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(Open("127.0.0.2")) << "a third connection of one address";
    auto fresh = Open("127.0.0.3");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Get(), 200);
    EXPECT_EQ(first->Get(), 200);
}

// Near the cap a new connection pushes out one that holds its place without using it: an idle kept-alive one
// before connections that never sent a request, even older ones; those go next, oldest first.
TEST_F(HttpsServerLimitsTest, NearTheCapAnIdleKeptAliveConnectionIsClosedFirst) {
    Start(4, 50, 75);
    auto silentOld = Open("127.0.0.2");
    ASSERT_TRUE(silentOld);
    AwaitOpen(1);
    auto silentNew = Open("127.0.0.3");
    ASSERT_TRUE(silentNew);
    std::this_thread::sleep_for(100ms);  // both past the grace of 50 ms
    auto idle = Open("127.0.0.4");
    ASSERT_TRUE(idle);
    ASSERT_EQ(idle->Get(), 200);
    AwaitOpen(3);
    AwaitIdle(1);

    auto newcomer = Open("127.0.0.5");
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(idle->ClosedByServer());
    EXPECT_EQ(newcomer->Get(), 200);
    AwaitOpen(3);
    AwaitIdle(1);

    // Nothing idle now but the newcomer, which was just served: the oldest silent one goes.
    auto another = Open("127.0.0.6");
    ASSERT_TRUE(another);
    EXPECT_TRUE(newcomer->ClosedByServer());
    auto third = Open("127.0.0.7");
    ASSERT_TRUE(third);
    EXPECT_TRUE(silentOld->ClosedByServer());
    EXPECT_EQ(silentNew->Get(), 200) << "the younger silent connection was kept";
}

// Attack addresses hold every place with connections that never send a request; a normal client is still served,
// and connections of an address at its limit push no one out. Pressure only at the cap: with a lower level, a slow
// machine could let the first connections age past the grace while the attack is still opening its own.
TEST_F(HttpsServerLimitsTest, ANormalClientIsServedWhileSlowHeadersHoldTheRest) {
    Start(8, 25, 100);
    std::vector<std::unique_ptr<Client>> attack;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 2; ++i) {
            attack.push_back(Open(from));
            ASSERT_TRUE(attack.back()) << from;
        }
    }
    AwaitOpen(8);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(Open("127.0.0.2")) << "an address at its limit";
    AwaitOpen(8);
    auto normal = Open("127.0.0.9");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->Get(), 200);
    EXPECT_TRUE(attack.front()->ClosedByServer());
}

// Behind a trusted balancer each client counts as itself: its own share of places, its own address on the request,
// while the balancer's address is never limited as one client.
TEST_F(HttpsServerLimitsTest, BehindATrustedBalancerEachClientCountsAsItself) {
    Start(8, 25, 100, {"127.0.0.8"});
    std::vector<std::unique_ptr<Client>> held;
    for (const char* client : {"198.51.100.1", "198.51.100.1", "198.51.100.2", "198.51.100.2"}) {
        held.push_back(Open("127.0.0.8", client));
        ASSERT_TRUE(held.back()) << client;
        ASSERT_EQ(held.back()->Get(), 200);
        EXPECT_EQ(held.back()->Body(), client) << "the request's peer is the client";
    }
    AwaitOpen(4);
    auto third = Open("127.0.0.8", "198.51.100.1");
    EXPECT_TRUE(!third || third->Get() == 0) << "a third connection of one client, through the balancer";
    AwaitOpen(4);
    auto direct = Open("127.0.0.3");
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->Get(), 200);
    EXPECT_EQ(direct->Body(), "127.0.0.3") << "a direct client is still its own address";
}

// A balancer's host may also connect as itself (a TLS handshake at once), within its own address's share.
TEST_F(HttpsServerLimitsTest, HeadersAreBelievedOnlyFromTrustedBalancers) {
    Start(8, 25, 100, {"127.0.0.8"});
    std::vector<std::unique_ptr<Client>> itself;
    for (int i = 0; i < 2; ++i) {
        itself.push_back(Open("127.0.0.8"));
        ASSERT_TRUE(itself.back());
        ASSERT_EQ(itself.back()->Get(), 200);
        EXPECT_EQ(itself.back()->Body(), "127.0.0.8");
    }
    auto third = Open("127.0.0.8");
    EXPECT_TRUE(!third || third->Get() == 0) << "the balancer's host as a client of its own is limited as one";
    itself.clear();
    AwaitOpen(0);
    auto forged = Open("127.0.0.4", "198.51.100.1");
    EXPECT_TRUE(!forged || forged->Get() == 0) << "a header from anyone else is not a TLS handshake";
    AwaitOpen(0);
    auto honest = Open("127.0.0.8", "198.51.100.9");
    ASSERT_TRUE(honest);
    ASSERT_EQ(honest->Get(), 200);
    EXPECT_EQ(honest->Body(), "198.51.100.9");
}

}  // namespace
}  // namespace tp::server
