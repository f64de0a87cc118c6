// The table link over our Socket.IO client against our Socket.IO server, over TLS on 127.0.0.1.

#include "server/net/SocketIoServer.h"
#include "table/SocketIoTableSocket.h"
#include "tests/server/net/SocketIoTestPeers.h"
#include "tests/server/net/SocketIoTestTls.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using server::SocketIoServer;
using server::SocketIoServerSettings;
using server::SocketIoSession;

// Each test gets its own queue, server and client, joined over a real TLS connection before its
// body starts. Server and link both deliver through queue_, so nothing is recorded until Pump runs
// it.
class SocketIoTableSocketTest : public ::testing::Test {
protected:
    // The key material is made once for the suite and shared by its tests. TearDownTestSuite
    // deletes the files on disk before the path object that names them.
    static void SetUpTestSuite() {
        tls_ = new test::SocketIoTestTls();
        folder_ = new std::filesystem::path(tls_->WriteFiles("tp-table-socket-tests"));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
        delete tls_;
    }

    void SetUp() override {
        SocketIoServerSettings settings;
        settings.certificateChainFile = (*folder_ / "cert.pem").string();
        settings.privateKeyFile = (*folder_ / "key.pem").string();
        // The server starts first because port 0 asks the system for a free port, and the client's
        // address needs the number Start returns.
        server_ = std::make_unique<SocketIoServer>(queue_, handler_, settings);
        port_ = server_->Start("127.0.0.1", 0);
        ASSERT_NE(port_, 0) << server_->LastError();

        SocketIoClient::Settings client;
        // This short delay lets the reopening test see its second connection soon, and sets the
        // scale for its 400 ms wait after Close.
        client.reconnectDelaySeconds = 0.1;
        client.extraCaFile = (*folder_ / "ca.pem").string();
        link_ = std::make_unique<SocketIoTableSocket>(queue_, client);
        // Both callbacks are in place before Connect, so the first "connected" report is recorded
        // too; the tests count on changes_ starting with true.
        link_->OnConnectionChange([this](bool connected) { changes_.push_back(connected); });
        link_->OnTableResponse([this](std::string_view data) { received_.emplace_back(data); });
        ASSERT_TRUE(
            link_->Connect("wss://127.0.0.1:" + std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket"));
        // The two ends learn of the connection at different moments. Waiting for both lets the
        // tests use handler_.connected[0] at once.
        ASSERT_TRUE(Pump([&] { return link_->IsConnected() && handler_.connected.size() == 1; }));
    }

    bool Pump(const std::function<bool()>& condition) { return test::PumpUntil(queue_, condition); }

    static test::SocketIoTestTls* tls_;
    static std::filesystem::path* folder_;
    MainThreadQueue queue_;
    test::RecordingHandler handler_;
    std::unique_ptr<SocketIoServer> server_;
    std::uint16_t port_ = 0;
    // Members are destroyed in reverse order, so the link goes before the server and the queue it
    // was built on.
    std::unique_ptr<SocketIoTableSocket> link_;
    std::vector<bool> changes_;
    std::vector<std::string> received_;
};

test::SocketIoTestTls* SocketIoTableSocketTest::tls_ = nullptr;
std::filesystem::path* SocketIoTableSocketTest::folder_ = nullptr;

TEST_F(SocketIoTableSocketTest, HandsOverTheDataTextOfEveryTableResponse) {
    EXPECT_EQ(changes_, std::vector<bool>{true});
    auto& session = *handler_.connected[0];
    // A string arrives without its JSON quotes, and quotes inside it stay. Other values arrive as
    // their JSON text, so 5 becomes "5". A missing "data" or a missing body still calls the
    // callback, with empty text.
    session.Emit("tableResponse", {{"data", "QUJD"}});
    session.Emit("tableResponse", {{"data", "\"QUJD\""}});
    session.Emit("tableResponse", {{"data", 5}});
    session.Emit("tableResponse", {{"other", "x"}});
    session.Emit("tableResponse");
    session.Emit("somethingElse", {{"data", "ignored"}});
    ASSERT_TRUE(Pump([&] { return received_.size() == 5; }));
    EXPECT_EQ(received_, (std::vector<std::string>{"QUJD", "\"QUJD\"", "5", "", ""}));
}

TEST_F(SocketIoTableSocketTest, EmitsWithAndWithoutABody) {
    // The body is passed as JSON text and reaches the server parsed; an event sent without one has
    // a null payload there.
    link_->Emit("play", R"({"data":"c2VhbGVk"})");
    link_->Emit("pack");
    ASSERT_TRUE(Pump([&] { return handler_.events.size() == 2; }));
    EXPECT_EQ(handler_.events[0].name, "play");
    EXPECT_EQ(handler_.events[0].payload, (nlohmann::json{{"data", "c2VhbGVk"}}));
    EXPECT_EQ(handler_.events[1].name, "pack");
    EXPECT_TRUE(handler_.events[1].payload.is_null());
}

TEST_F(SocketIoTableSocketTest, ReportsADropAndTheReopenAndStaysClosedAfterClose) {
    // The server ends the session, and the link must come back by itself: true, false, true on the
    // client and a second session on the server.
    handler_.connected[0]->Close();
    ASSERT_TRUE(Pump([&] { return changes_.size() == 3 && handler_.connected.size() == 2; }));
    EXPECT_EQ(changes_, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(link_->IsConnected());

    link_->Close();
    EXPECT_FALSE(link_->IsConnected()) << "no longer connected from the moment it is closed";
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 2; }));
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // The condition is only a clock, so the queue keeps running for 400 ms, four reconnect delays.
    // A link that still tried to reopen would appear as a third session.
    Pump([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(handler_.connected.size(), 2u);
    EXPECT_FALSE(link_->IsConnected());
}

TEST(SocketIoTableSocketDataTest, ReadsTheDataTextAsAGeneralParseWould) {
    // Each payload is read by DataOf and by a full parse, and the two must agree. The list covers
    // spacing, escapes, values that are not strings, a repeated key, where the parser keeps
    // "second", and texts that are not objects.
    const std::vector<std::string> payloads = {
        R"({"data":"QUJD"})",
        R"( { "data" : "QUJD" } )",
        R"({"data":"\"QUJD\""})",
        R"({"data":"a\/b"})",
        R"({"data":"a\nb\u0041"})",
        R"({"data":5})",
        R"({"data":{"x":[1,2]}})",
        R"({"other":"x","data":"late"})",
        R"({"data":"first","data":"second"})",
        R"({"other":"x"})",
        R"(["data"])",
        R"("data")",
        "",
    };
    for (const auto& text : payloads) {
        std::string expected;
        // With exceptions off, unreadable text such as the empty payload gives a discarded value,
        // which is no object, so the expected text stays empty.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object() && parsed.contains("data")) {
            expected = parsed["data"].is_string() ? parsed["data"].get<std::string>() : parsed["data"].dump();
        }
        EXPECT_EQ(SocketIoTableSocket::DataOf(text), expected) << text;
    }
}

}  // namespace
}  // namespace tp
