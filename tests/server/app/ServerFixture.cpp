/*
 * Gives each test its own directory with a freshly initialised, running server, and turns plain
 * JSON into sealed requests and sealed answers back into text. SetUp runs init, loads the written
 * configuration, lets the test change it and then starts the server, an order that matters because
 * the server is created from the finished configuration. Logins made through CallText leave their
 * tokens in the session book, from which later payloads are completed. Stopping and starting again
 * keeps the directory and the configuration, so a test can look at what survives a restart.
 */
#include "ServerFixture.h"

#include "server/app/TableServer.h"

#include <future>
#include <sstream>

#include "core/EncDec.h"
#include "core/PlayerData.h"
#include "server/api/LogicLoop.h"
#include "server/app/InitCommand.h"

namespace tp::server::test {

void ServerFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "server-app" /
           (std::string(info->test_suite_name()) + "." + info->name());
    // Init keeps files that already exist, so leftovers of an earlier run would otherwise bring
    // their old keys and accounts into this one.
    std::filesystem::remove_all(dir_);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(InitCommand::Run(dir_, 8443, out, &error, {}, {})) << error;  // an empty asset folder
    auto loaded = ServerConfig::Load(dir_ / "server.conf");
    ASSERT_TRUE(loaded.config) << loaded.error;
    config_ = *loaded.config;
    config_.apiPort = 0;  // a free port
    // High enough that ordinary tests never meet the rate limit.
    config_.requestsPerSecond = 1e9;
    config_.requestBurst = 1e9;
    config_.slotsSeed = 20261223;
    // Runs after the defaults above, so a test's own limits win over them.
    Configure(config_);
    StartServer();
}

void ServerFixture::TearDown() {
    StopServer();
}

void ServerFixture::StartServer() {
    std::string error;
    // The server gets pointers to the clock and the logger, which are declared before it in the
    // fixture and so outlive it. A restarted server continues with the same clock.
    server_ = ServerApp::Create(config_, {&clock_, &log_}, &error);
    ASSERT_NE(server_, nullptr) << error;
    server_->RunInBackground();
    // The port is known only once the server exists, and a restart may pick another, so the client
    // is made anew each time.
    client_ = std::make_unique<TlsClient>(server_->Port(), dir_ / "ca.crt");
}

// The client goes before the server it talks to. Calling this twice is harmless, which TearDown
// relies on when a test has already stopped the server.
void ServerFixture::StopServer() {
    client_.reset();
    server_.reset();
}

// The client's own cipher, so the server is held to what the client really sends and reads.
std::string ServerFixture::Seal(const std::string& plain) const {
    return *EncDec::AESEncrypt(plain, config_.aesKey, config_.aesIv);
}

std::optional<std::string> ServerFixture::Open(const std::string& body) const {
    return EncDec::AESDecrypt(body, config_.aesKey, config_.aesIv).text;
}

// A login is sent as given, since its answer is what supplies the token; other payloads are
// completed from the session book first.
std::optional<std::string> ServerFixture::CallText(const std::string& endpoint, const nlohmann::json& payload) {
    auto text = RawCallText(endpoint, endpoint == "onUserLogin" ? payload : WithToken(payload));
    if (text && endpoint == "onUserLogin") sessions_.Note(*text);
    return text;
}

std::optional<std::string> ServerFixture::RawCallText(const std::string& endpoint, const nlohmann::json& payload) {
    std::string target = "/" + endpoint;
    if (!payload.is_null()) target += "?id=" + Seal(payload.dump());
    auto response = client_->Get(target);
    // A bad status or an answer that does not decrypt is recorded as a failure and yields nothing,
    // without ending the test.
    if (response.status != 200) {
        ADD_FAILURE() << endpoint << " answered HTTP " << response.status;
        return std::nullopt;
    }
    auto plain = Open(response.body);
    if (!plain) ADD_FAILURE() << endpoint << " answer does not decrypt";
    return plain;
}

// With escapePlus off, a '+' stays raw and reads as a space in a form body. No token is added, and
// the order id is sent unescaped, so the caller must pass both in the form wanted.
std::string ServerFixture::PostReport(const std::string& endpoint, const nlohmann::json& playerData,
                                      const std::string& orderId, bool escapePlus) {
    std::string field;
    for (char c : Seal(playerData.dump())) {
        if (c == '+' && escapePlus)
            field += "%2B";
        else if (c == '/')
            field += "%2F";
        else if (c == '=')
            field += "%3D";
        else
            field += c;
    }
    auto response = client_->Post("/" + endpoint, "application/x-www-form-urlencoded",
                                  "playerData=" + field + "&order_id=" + orderId);
    EXPECT_EQ(response.status, 200);
    return Open(response.body).value_or("");
}

// The device name serves as id and display name alike, so the same name leads to the same account
// again. The server's own player id is returned, or an empty string after a failure.
std::string ServerFixture::LoginGuest(const std::string& device) {
    auto answer = Call<PlayerData>("onUserLogin", {{"playerId", device},
                                                   {"type", device},
                                                   {"type_facebook", "false"},
                                                   {"deviceType", "Android"},
                                                   {"notificationID", "123"},
                                                   {"name", device},
                                                   {"deviceId", device}});
    if (!answer || answer->status != "success") {
        ADD_FAILURE() << "guest login failed";
        return {};
    }
    return answer->response.playerId;
}

void ServerFixture::OnLogic(const std::function<void()>& work) {
    RunOn(server_->Logic(), work);
}

void ServerFixture::OnTables(const std::function<void()>& work) {
    RunOn(server_->TableSide().Loop(), work);
}

// Both captures are references, which holds because the caller waits here until the work is done.
// Calling it from the loop's own thread would wait forever.
void ServerFixture::RunOn(LogicLoop& loop, const std::function<void()>& work) {
    std::promise<void> done;
    loop.Post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace tp::server::test
