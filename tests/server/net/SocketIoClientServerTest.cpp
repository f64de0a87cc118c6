// Our client against our server, both over TLS.

#include "platform/net/SocketIoClient.h"
#include "server/net/SocketIoServer.h"
#include "tests/server/net/SocketIoTestPeers.h"
#include "tests/server/net/SocketIoTestTls.h"
#include "tests/support/RefusingLoopbackV6.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using server::SocketIoServer;
using server::SocketIoServerSettings;
using server::SocketIoSession;
using test::PumpUntil;
using test::RecordingHandler;
using namespace std::chrono_literals;
using State = SocketIoClient::State;

// Runs a real server and real clients in one process, both working through the one queue_, so
// nothing reaches handler_, states_ or errors_ unless the test pumps or drains it. queue_ and
// handler_ are declared before server_ and so outlive it; keep that order, because the server is
// built from both.
class SocketIoClientServerTest : public ::testing::Test {
protected:
    // The certificate files are made once for the whole suite, since the server and the client
    // here take paths and not PEM text.
    static void SetUpTestSuite() {
        tls_ = new test::SocketIoTestTls();
        folder_ = new std::filesystem::path(tls_->WriteFiles("tp-socketio-client-tests"));
    }
    static void TearDownTestSuite() {
        // The files go first, while folder_ still holds their path.
        std::filesystem::remove_all(*folder_);
        delete folder_;
        delete tls_;
    }

    // Port 0 lets the system choose a free port, and Start's result is kept for Url(); a result of
    // 0 means the start failed. The short ping times let a test see several heartbeats within a
    // second.
    void StartServer(const std::string& address = "127.0.0.1") {
        SocketIoServerSettings settings;
        settings.pingInterval = 100ms;
        settings.pingTimeout = 200ms;
        settings.certificateChainFile = (*folder_ / "cert.pem").string();
        settings.privateKeyFile = (*folder_ / "key.pem").string();
        server_ = std::make_unique<SocketIoServer>(queue_, handler_, settings);
        port_ = server_->Start(address, 0);
        ASSERT_NE(port_, 0) << server_->LastError();
    }

    // The callbacks capture the fixture and append to its lists, so a client must not outlive the
    // test body. Several clients of one test share states_ and errors_. With trustTestCa false the
    // test CA is left out, and verification has to fail.
    std::unique_ptr<SocketIoClient> MakeClient(bool trustTestCa = true, std::vector<std::string> resolve = {}) {
        SocketIoClient::Settings settings;
        settings.reconnectDelaySeconds = 0.1;
        settings.resolve = std::move(resolve);
        if (trustTestCa) settings.extraCaFile = (*folder_ / "ca.pem").string();
        auto client = std::make_unique<SocketIoClient>(queue_, settings);
        client->OnStateChange([this](State state) { states_.push_back(state); });
        client->OnError([this](const std::string& reason) { errors_.push_back(reason); });
        return client;
    }

    // Reads port_, so it is of use only after StartServer. The host can be a name or an address,
    // which lets a test pick what the certificate is checked against.
    std::string Url(const std::string& host = "127.0.0.1") const {
        return "wss://" + host + ":" + std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket";
    }

    bool Pump(const std::function<bool()>& condition) { return PumpUntil(queue_, condition); }

    static test::SocketIoTestTls* tls_;
    static std::filesystem::path* folder_;
    MainThreadQueue queue_;
    RecordingHandler handler_;
    std::unique_ptr<SocketIoServer> server_;
    std::uint16_t port_ = 0;
    std::vector<State> states_;
    std::vector<std::string> errors_;
};

test::SocketIoTestTls* SocketIoClientServerTest::tls_ = nullptr;
std::filesystem::path* SocketIoClientServerTest::folder_ = nullptr;

TEST_F(SocketIoClientServerTest, ConnectsAndCarriesEventsBothWays) {
    StartServer();
    handler_.onEvent = [](const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                          const nlohmann::json& payload) {
        // The payload is const, so the key has to exist; "play" is sent with "tbid" below.
        if (name == "play") session->Emit("tableResponse", {{"data", payload["tbid"]}});
        if (name == "pack") session->Emit("bare");
    };
    auto client = MakeClient();
    std::vector<nlohmann::json> responses;
    int bare = 0;
    client->On("tableResponse", [&](const nlohmann::json& payload) { responses.push_back(payload); });
    // A null payload adds 1 and any other adds 100, so bare == 1 proves a single call without a
    // payload.
    client->On("bare", [&](const nlohmann::json& payload) { bare += payload.is_null() ? 1 : 100; });
    ASSERT_TRUE(client->Connect(Url()));
    // Read before any pumping: Connect returns while the link is still being set up.
    EXPECT_EQ(client->GetState(), State::Connecting);
    ASSERT_TRUE(Pump([&] { return client->GetState() == State::Open; })) << ::testing::PrintToString(errors_);
    // The first Connecting, set by Connect itself, is not reported to the callback; the one of a
    // later re-open is.
    EXPECT_EQ(states_, (std::vector<State>{State::Open}));

    client->Emit("play", {{"tbid", "42"}});
    client->Emit("pack");
    ASSERT_TRUE(Pump([&] { return responses.size() == 1 && bare == 1; }));
    EXPECT_EQ(responses[0], (nlohmann::json{{"data", "42"}}));
    ASSERT_EQ(handler_.events.size(), 2u);
    EXPECT_TRUE(handler_.events[1].payload.is_null());

    // Heartbeats keep the link across many ping intervals.
    auto until = std::chrono::steady_clock::now() + 800ms;
    // The clock is the whole condition, so the result is not checked. 800 ms is well past the 100
    // ms interval plus the 200 ms timeout, so a client that left pings unanswered would have been
    // dropped by then.
    Pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(client->GetState(), State::Open);
    EXPECT_TRUE(handler_.disconnected.empty());
}

TEST_F(SocketIoClientServerTest, ReopensAfterTheServerDropsItAndStaysClosedAfterClose) {
    StartServer();
    auto client = MakeClient();
    ASSERT_TRUE(client->Connect(Url()));
    // Both ends are awaited because the server's report and the client's Open come separately.
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 1 && client->GetState() == State::Open; }));
    // A close from the server's side is not a close on purpose for the client: it goes to Closed,
    // waits 0.1 s and connects again, which makes a second session.
    handler_.connected[0]->Close();
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 2 && client->GetState() == State::Open; }));
    EXPECT_EQ(states_, (std::vector<State>{State::Open, State::Closed, State::Connecting, State::Open}));

    client->Close();
    EXPECT_EQ(client->GetState(), State::Closing);
    // Two disconnects: the session the server dropped and the one closed here.
    ASSERT_TRUE(Pump([&] { return client->GetState() == State::Closed && handler_.disconnected.size() == 2; }));
    // Five times the re-open delay of 0.1 s, so a re-open still scheduled would show up as a third
    // session.
    auto until = std::chrono::steady_clock::now() + 500ms;
    Pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(handler_.connected.size(), 2u) << "no re-open after a close on purpose";
    EXPECT_EQ(client->GetState(), State::Closed);
}

// localhost as ::1 first while the server took 127.0.0.1 only: the client goes on to the next address of the name
// and still checks the certificate against the name.
TEST_F(SocketIoClientServerTest, TriesEachAddressOfTheNameUntilOneAnswers) {
    StartServer();
    test::RefusingLoopbackV6 refusing(port_);
    const std::string port = std::to_string(port_);
    // An entry reads host:port:addresses, with IPv6 in brackets because colons separate the parts.
    // The first entry is for another name and must not be used for localhost.
    auto client = MakeClient(true, {"other.test:" + port + ":127.0.0.2", "localhost:" + port + ":[::1],127.0.0.1"});
    ASSERT_TRUE(client->Connect(Url("localhost")));
    ASSERT_TRUE(Pump([&] { return client->GetState() == State::Open; })) << ::testing::PrintToString(errors_);
    // The address that refused is not reported as an error as long as a later one answers.
    EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
    EXPECT_EQ(states_, (std::vector<State>{State::Open}));
    // The server hands its side of the connect over on its own queue, maybe after the client saw the answer.
    EXPECT_TRUE(Pump([&] { return handler_.connected.size() == 1; }));
}

TEST_F(SocketIoClientServerTest, EmitsOutsideAnOpenConnectionAndEventsAfterCloseAreDropped) {
    StartServer();
    handler_.onConnect = [](const std::shared_ptr<SocketIoSession>& session) { session->Emit("hello"); };
    auto client = MakeClient();
    int hellos = 0;
    client->On("hello", [&](const nlohmann::json&) { ++hellos; });
    // Sent before Connect, and the next one during it: both are dropped, not kept until the link
    // opens.
    client->Emit("early");
    ASSERT_TRUE(client->Connect(Url()));
    client->Emit("while-connecting");
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 1; }));
    // "hello" is on its way; a close before it is handed out means it is never handed out.
    client->Close();
    ASSERT_TRUE(Pump([&] { return client->GetState() == State::Closed; }));
    // Runs whatever is still queued after Closed, so a late "hello" would be counted here.
    queue_.Drain();
    EXPECT_EQ(hellos, 0);
    EXPECT_TRUE(handler_.events.empty());
}

TEST_F(SocketIoClientServerTest, RefusesAServerItCannotVerify) {
    // Listens on a loopback address that the certificate does not name.
    StartServer("127.0.0.2");
    struct Case {
        const char* name;
        bool trustTestCa;
        std::string host;
    };
    // The certificate names localhost, 127.0.0.1 and ::1 only, and without the extra CA nothing vouches for it.
    for (const Case& c : {Case{"untrusted CA", false, "127.0.0.2"}, Case{"wrong host", true, "127.0.0.2"}}) {
        // The list belongs to the fixture, so errors of the first case would otherwise satisfy the
        // wait of the second.
        errors_.clear();
        auto client = MakeClient(c.trustTestCa);
        ASSERT_TRUE(client->Connect(Url(c.host)));
        ASSERT_TRUE(Pump([&] { return errors_.size() >= 2; })) << c.name;  // and it keeps trying
        EXPECT_NE(errors_[0].find("tls"), std::string::npos) << c.name << ": " << errors_[0];
        // Between tries the client may be Closed or Connecting, so the check rules out Open and
        // nothing more.
        EXPECT_NE(client->GetState(), State::Open);
    }
    EXPECT_TRUE(handler_.connected.empty());
}

TEST_F(SocketIoClientServerTest, RejectsAddressesItCannotUse) {
    auto client = MakeClient();
    // In order: two wrong schemes, no port, no host, a port above 65535, a port with a letter, and
    // a bracket left open. No server runs in this test; Connect has to refuse them by itself.
    for (const char* url : {"ws://127.0.0.1:1/socket.io/", "https://127.0.0.1:1/", "wss://127.0.0.1/socket.io/",
                            "wss://:443/", "wss://host:99999/", "wss://host:12a/", "wss://[::1/"}) {
        EXPECT_FALSE(client->Connect(url)) << url;
    }
    EXPECT_EQ(client->GetState(), State::Closed);
    // An empty address list, a bad address beside a good one, and an open bracket. One bad address
    // spoils the whole entry.
    for (const char* answer : {"game.test:1:", "game.test:1:127.0.0.1,nowhere", "game.test:1:[::1"}) {
        auto fixed = MakeClient(true, {answer});
        EXPECT_FALSE(fixed->Connect("wss://game.test:1/socket.io/")) << answer;
        // An entry counts for its own host and port, so port 2 does not meet the bad entry for
        // port 1. True means the attempt began, not that anything answered.
        EXPECT_TRUE(fixed->Connect("wss://game.test:2/socket.io/")) << answer << " names another port";
    }
    SocketIoClient::Settings settings;
    // A CA file that cannot be read fails Connect; the client does not go on without it.
    settings.extraCaFile = "/nonexistent/ca.pem";
    SocketIoClient withMissingCa(queue_, settings);
    EXPECT_FALSE(withMissingCa.Connect("wss://127.0.0.1:1/socket.io/?EIO=4&transport=websocket"));
}

// Destroying the client mid-handshake, mid-reconnect or with writes queued must neither crash nor hang, and the
// server sees the connection end.
TEST_F(SocketIoClientServerTest, DestroyingTheClientAtAnyMomentIsSafe) {
    StartServer();
    for (int i = 0; i < 5; ++i) {
        auto client = MakeClient();
        client->Connect(Url());
        // Waits of 0, 2, 4, 6 and 8 ms let the destruction fall at different points of the
        // handshake.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2 * i));
    }
    {
        auto client = MakeClient();
        client->Connect(Url());
        ASSERT_TRUE(Pump([&] { return client->GetState() == State::Open; }));
        // Over 200,000 bytes are queued and the scope ends at once, so the client is destroyed
        // with writes likely still waiting.
        for (int i = 0; i < 2000; ++i) client->Emit("chat", {{"text", std::string(100, 'x')}});
    }
    {
        // Every earlier connection has come and gone on the server, so the next one it hears of is this client's.
        ASSERT_TRUE(Pump([&] {
            return server_->ConnectionCount() == 0 && handler_.disconnected.size() == handler_.connected.size();
        }));
        // handler_.connected keeps sessions that have ended, and how many of the short-lived
        // clients got as far as joining depends on timing, hence a count taken here and not a
        // fixed number.
        const size_t before = handler_.connected.size();
        auto client = MakeClient();
        client->Connect(Url());
        ASSERT_TRUE(Pump([&] { return client->GetState() == State::Open && handler_.connected.size() > before; }));
        handler_.connected.back()->Close();
        ASSERT_TRUE(Pump([&] { return client->GetState() == State::Closed; }));
        // now inside the re-open delay
    }
    // What the destroyed clients left in the queue runs now and must not reach them.
    queue_.Drain();
    EXPECT_TRUE(Pump([&] { return server_->ConnectionCount() == 0; }));
    EXPECT_TRUE(Pump([&] { return handler_.disconnected.size() == handler_.connected.size(); }));
}

}  // namespace
}  // namespace tp
