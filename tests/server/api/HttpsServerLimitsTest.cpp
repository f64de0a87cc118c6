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
    Client(std::uint16_t port, std::string from) : port_(port), from_(std::move(from)) {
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
        if (ec) return false;
        stream_.handshake(asio::ssl::stream_base::client, ec);
        return !ec;
    }

    // One kept-alive request; the status, or 0 when no answer came.
    int Get() {
        http::request<http::empty_body> request(http::verb::get, "/getVersion", 11);
        request.set(http::field::host, "127.0.0.1");
        boost::system::error_code ec;
        http::write(stream_, request, ec);
        if (ec) return 0;
        http::response<http::string_body> response;
        http::read(stream_, buffer_, response, ec);
        return ec ? 0 : static_cast<int>(response.result_int());
    }

    // True when the server ends the connection before it has said anything more.
    bool ClosedByServer() {
        char byte;
        boost::system::error_code ec;
        stream_.read_some(asio::buffer(&byte, 1), ec);
        return ec.failed();
    }

private:
    std::uint16_t port_;
    std::string from_;
    asio::io_context io_;
    asio::ssl::context tls_{asio::ssl::context::tls_client};
    asio::ssl::stream<tcp::socket> stream_{io_, tls_};
    boost::beast::flat_buffer buffer_;
};

class HttpsServerLimitsTest : public ::testing::Test {
protected:
    // pressurePercent 100: nothing is pushed out before the cap.
    void Start(int maxConnections, int addressSharePercent, int pressurePercent) {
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
        std::string error;
        server_ = HttpsServer::Start(
            options, [](HttpRequest, HttpsServer::Reply reply) { reply(HttpAnswer{200, "text/plain", "ok\n", {}}); },
            nullptr, &error);
        ASSERT_TRUE(server_) << error;
    }

    std::unique_ptr<Client> Open(const std::string& from) {
        auto client = std::make_unique<Client>(server_->Port(), from);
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

}  // namespace
}  // namespace tp::server
