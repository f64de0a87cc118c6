// Our Socket.IO client against the npm socket.io server, and the npm socket.io-client against our server, over TLS.

#include "platform/net/SocketIoClient.h"
#include "server/net/SocketIoRooms.h"
#include "server/net/SocketIoServer.h"
#include "tests/interop/NodeProcess.h"
#include "tests/server/net/SocketIoTestPeers.h"
#include "tests/server/net/SocketIoTestTls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace tp {
namespace {

using server::SocketIoSession;
using test::NodeProcess;
using test::PumpUntil;
using namespace std::chrono_literals;
using State = SocketIoClient::State;

// Certificates and their folder are made once per test suite and shared by its tests, while each
// test has its own queue. The static pointers are filled anew for each derived suite, as suites
// run one after another.
class SocketIoInteropTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tls_ = new test::SocketIoTestTls();
        folder_ = new std::filesystem::path(tls_->WriteFiles("tp-socketio-interop"));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        delete tls_;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so missing packages show
        // up as this message and not as a timeout.
        ASSERT_TRUE(NodeProcess::PackagesInstalled())
            << "the npm packages are missing in " << NodeProcess::Folder()
            << ": run scripts/install-deps.sh (npm ci there) before the interop tests";
    }

    std::string File(const char* name) const { return (*folder_ / name).string(); }
    // Keeps the queue running while it waits, since callbacks arrive through it; false means that
    // the limit passed first.
    bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
        return PumpUntil(queue_, condition, limit);
    }

    static test::SocketIoTestTls* tls_;
    static std::filesystem::path* folder_;
    // As a base class member it outlives the client held by the derived fixture, which refers to
    // it.
    MainThreadQueue queue_;
};

test::SocketIoTestTls* SocketIoInteropTest::tls_ = nullptr;
std::filesystem::path* SocketIoInteropTest::folder_ = nullptr;

// ---- our client, npm server ----

class OurClientTest : public SocketIoInteropTest {
protected:
    // Starts the npm server and our client towards it; the server pings every 300 ms and waits 300 ms for a pong.
    bool StartBoth(const std::string& mode = "") {
        std::vector<std::string> args = {folder_->string(), "300", "300"};
        if (!mode.empty()) args.push_back(mode);
        node_ = std::make_unique<NodeProcess>("server.js", args);
        if (!node_->Started()) return false;
        // Also stops waiting when the script has ended, so one that fails at startup does not use
        // up the 20 seconds.
        if (!Pump([&] { return !node_->LineStartingWith("PORT ").empty() || node_->Exited(); })) return false;
        auto line = node_->LineStartingWith("PORT ");
        if (line.empty()) return false;
        SocketIoClient::Settings settings;
        settings.reconnectDelaySeconds = 0.2;
        settings.extraCaFile = File("ca.pem");
        client_ = std::make_unique<SocketIoClient>(queue_, settings);
        // Handlers are registered before Connect, so that the first state change and the first
        // welcome are not missed.
        client_->OnStateChange([this](State state) { states_.push_back(state); });
        client_->OnError([this](const std::string& reason) { errors_.push_back(reason); });
        client_->On("welcome", [this](const nlohmann::json& payload) { welcomes_.push_back(payload); });
        client_->On("echo", [this](const nlohmann::json& payload) { echoes_.push_back(payload); });
        client_->On("stopped", [this](const nlohmann::json&) { stopped_ = true; });
        // "PORT " is five characters long, so the rest of the line is the port number.
        return client_->Connect("wss://127.0.0.1:" + line.substr(5) + "/socket.io/?EIO=4&transport=websocket");
    }

    // Compares whole lines, unlike LineStartingWith.
    bool ServerSaid(const std::string& line) const {
        auto lines = node_->Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string Dump() const { return ::testing::PrintToString(node_->Lines()) + ::testing::PrintToString(errors_); }

    // Declared before the client, so the client is destroyed first, while the server process is
    // still there.
    std::unique_ptr<NodeProcess> node_;
    std::unique_ptr<SocketIoClient> client_;
    std::vector<State> states_;
    std::vector<std::string> errors_;
    std::vector<nlohmann::json> welcomes_;
    std::vector<nlohmann::json> echoes_;
    bool stopped_ = false;
};

// Takes one client through the life of a link. The number of welcomes counts the connections: one
// at first, two after the server's kick, three after the ping timeout.
TEST_F(OurClientTest, EventsBothWaysServerDisconnectReopenAndPingTimeout) {
    ASSERT_TRUE(StartBoth());
    ASSERT_TRUE(Pump([&] { return welcomes_.size() == 1 && client_->GetState() == State::Open; })) << Dump();
    EXPECT_TRUE(welcomes_[0]["sid"].is_string());

    client_->Emit("echo", {{"tbid", "7"}, {"chips", 1500}});
    client_->Emit("echo");
    ASSERT_TRUE(Pump([&] { return echoes_.size() == 2; })) << Dump();
    // The node's lines reach us through a pipe of their own, possibly after its answers.
    EXPECT_EQ(echoes_[0], (nlohmann::json{{"tbid", "7"}, {"chips", 1500}}));
    // An event sent without a payload comes back as null.
    EXPECT_TRUE(echoes_[1].is_null());
    // chips comes before tbid, though it was written second, because nlohmann's default object
    // sorts its keys.
    EXPECT_TRUE(Pump([&] { return ServerSaid(R"(event echo {"chips":1500,"tbid":"7"})"); })) << Dump();
    EXPECT_TRUE(Pump([&] { return ServerSaid("event echo -"); })) << Dump();

    // Several ping rounds pass with the link kept alive by our pongs.
    auto until = std::chrono::steady_clock::now() + 1500ms;
    // Just lets time pass, so the result is ignored. 1500 ms is well over the 300 + 300 ms after
    // which the server gives up on a silent client; a missing pong would show as a second welcome.
    Pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(welcomes_.size(), 1u) << Dump();

    // The server ends the connection; ours opens a new one by itself.
    client_->Emit("kick");
    ASSERT_TRUE(Pump([&] { return welcomes_.size() == 2 && client_->GetState() == State::Open; })) << Dump();
    EXPECT_TRUE(Pump([&] { return ServerSaid("disconnect server namespace disconnect"); })) << Dump();
    // A new sid proves a new session and not a repeated welcome on the old one.
    EXPECT_NE(welcomes_[1]["sid"], welcomes_[0]["sid"]);

    // A server that goes quiet is counted dead after pingInterval + pingTimeout, and the link is opened again.
    client_->Emit("stop_pinging");
    // Waiting for this event makes sure that the server took the request before the reopening is
    // awaited.
    ASSERT_TRUE(Pump([&] { return stopped_; })) << Dump();
    ASSERT_TRUE(Pump([&] { return welcomes_.size() == 3 && client_->GetState() == State::Open; })) << Dump();
    EXPECT_NE(std::find(errors_.begin(), errors_.end(), "ping timeout"), errors_.end()) << Dump();

    client_->Close();
    ASSERT_TRUE(Pump([&] { return ServerSaid("disconnect client namespace disconnect"); })) << Dump();
    ASSERT_TRUE(Pump([&] { return client_->GetState() == State::Closed; }));
}

TEST_F(OurClientTest, RefusedConnectIsReportedAndNotRetried) {
    ASSERT_TRUE(StartBoth("refuse"));
    ASSERT_TRUE(Pump([&] { return !errors_.empty(); })) << Dump();
    EXPECT_EQ(errors_[0], "refused: table is closed");
    // 800 ms is four times the reconnect delay of 0.2 s, so a retry would have time to be refused
    // again and add a second error.
    auto until = std::chrono::steady_clock::now() + 800ms;
    Pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(errors_.size(), 1u) << Dump();
    EXPECT_EQ(client_->GetState(), State::Closed);
    EXPECT_TRUE(welcomes_.empty());
}

// ---- npm client, our server ----

struct ScriptCase {
    // Passed to client.js and also used as the test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* scenario;
    std::size_t disconnectsBeforeEnd;  // connections our server must have dropped while the script ran
};

// Shown in test listings and failures instead of the raw bytes of the case.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.scenario << " (drops at least " << c.disconnectsBeforeEnd << ")";
}

class NpmClientTest : public SocketIoInteropTest, public ::testing::WithParamInterface<ScriptCase> {
protected:
    // Plays the application behind our server: it answers the script's events and counts
    // connections. It holds a reference to the caller's rooms pointer, because the server needs
    // the handler at construction while the rooms exist only once the server does.
    struct Handler : server::SocketIoHandler {
        explicit Handler(server::SocketIoRooms*& rooms) : rooms(rooms) {}
        void OnConnect(const std::shared_ptr<SocketIoSession>&) override { ++connects; }
        void OnEvent(const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                     const nlohmann::json& payload) override {
            // An event without a payload is answered without one, not with an explicit null.
            if (name == "echo") {
                if (payload.is_null()) session->Emit("echo");
                else session->Emit("echo", payload);
            } else if (name == "join") {
                // A missing room key gives an empty room name; the payload itself must be an
                // object, as value() throws on other types.
                rooms->Join(session, payload.value("room", ""));
                session->Emit("joined");
            } else if (name == "broadcast") {
                rooms->Broadcast(payload.value("room", ""), "news", payload);
            }
        }
        void OnDisconnect(const std::shared_ptr<SocketIoSession>&) override { ++disconnects; }
        server::SocketIoRooms*& rooms;
        std::size_t connects = 0;
        std::size_t disconnects = 0;
    };
};

TEST_P(NpmClientTest, ScriptPasses) {
    server::SocketIoRooms* rooms = nullptr;
    Handler handler(rooms);
    server::SocketIoServerSettings settings;
    // Short ping times and a small payload limit let the scenarios that lose their connection
    // finish quickly and with little data.
    settings.pingInterval = 200ms;
    settings.pingTimeout = 300ms;
    settings.maxPayload = 1000;
    // The script's connections all come from the same loopback address.
    settings.maxConnectionsPerAddress = 100;
    settings.certificateChainPem = tls_->CertificatePem();
    settings.privateKeyPem = tls_->PrivateKeyPem();
    server::SocketIoServer server(queue_, handler, settings);
    // Set before Start, so no event can arrive while the handler still sees a null pointer.
    rooms = &server.Rooms();
    // Port 0 lets the system pick a free port, which Start returns; 0 as a result means failure.
    auto port = server.Start("127.0.0.1", 0);
    ASSERT_NE(port, 0) << server.LastError();

    NodeProcess script("client.js", {GetParam().scenario, std::to_string(port), File("ca.pem")});
    ASSERT_TRUE(script.Started());
    // Our server's handlers run from this queue, so pumping is what lets the script make progress.
    ASSERT_TRUE(Pump([&] { return script.Exited(); }, 40s));
    EXPECT_EQ(script.ExitCode(), 0) << ::testing::PrintToString(script.Lines());
    // The whole line is returned, so anything printed after PASS on it fails the comparison.
    EXPECT_EQ(script.LineStartingWith("PASS"), "PASS") << ::testing::PrintToString(script.Lines());
    // Lower bounds, since the script's last connection may not have been seen to end yet. With 3
    // drops expected, at least 4 connects are needed: the dropped ones and one more.
    EXPECT_GE(handler.disconnects, GetParam().disconnectsBeforeEnd);
    EXPECT_GE(handler.connects, GetParam().disconnectsBeforeEnd + 1);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NpmClientTest,
                         ::testing::Values(ScriptCase{"events", 0}, ScriptCase{"room", 0}, ScriptCase{"silent", 1},
                                           ScriptCase{"oversize", 1}, ScriptCase{"rawframes", 3}),
                         [](const auto& info) { return std::string(info.param.scenario); });

}  // namespace
}  // namespace tp
