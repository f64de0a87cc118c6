/*
 * Exercises a server's life around its normal requests: the files init writes, restarts,
 * administration beside a running server, the addresses it listens on, certificate checks, and
 * connection, rate and time limits. Suites that need other settings override Configure, which the
 * fixture calls before the server is created. Waits for work the server does in its own time are
 * bounded polling loops or generous deadlines, so a slow machine does not fail a test at once.
 */
#include "ServerFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <toml++/toml.h>

#include "core/AppConfig.h"
#include "core/PlayerData.h"
#include "server/app/AdminCommands.h"
#include "server/app/InitCommand.h"
#include "server/db/SqlAccountStore.h"
#include "support/RefusingLoopbackV6.h"

namespace tp::server::test {
namespace {

using nlohmann::json;
using tp::test::RefusingLoopbackV6;

// Adds nothing to the fixture, but its name becomes part of the test directory's name.
class LifecycleTest : public ServerFixture {};

TEST_F(LifecycleTest, ARestartKeepsEveryBalance) {
    std::string a = LoginGuest("keep-a"), b = LoginGuest("keep-b");
    // Each account changes before the restart, one by the daily reward and one by a spin, so
    // starting balances cannot pass for kept ones.
    ASSERT_EQ(Call<PlayerData>("dailyReward", {{"playerId", a}})->status, "success");
    auto spin = Call<PlayerData>("getSlots", {{"playerId", b}, {"amount", "1000000"}});
    // Logging in again from the same device finds the same account, and gives the balance to
    // compare with after the restart.
    std::string chipsA = Call<PlayerData>("onUserLogin", {{"playerId", "keep-a"}, {"type_facebook", "false"},
                                                          {"deviceId", "keep-a"}, {"name", "keep-a"}})
                             ->response.chips;
    StopServer();
    StartServer();
    auto afterA = Call<PlayerData>("onUserLogin", {{"playerId", "keep-a"}, {"type_facebook", "false"},
                                                   {"deviceId", "keep-a"}, {"name", "keep-a"}});
    EXPECT_EQ(afterA->response.playerId, a);
    EXPECT_EQ(afterA->response.chips, chipsA);
    // The manual clock is not moved in this test, so the value can be compared exactly.
    EXPECT_EQ(afterA->response.lastbonus, "14400");
    auto afterB = Call<PlayerData>("onUserLogin", {{"playerId", "keep-b"}, {"type_facebook", "false"},
                                                   {"deviceId", "keep-b"}, {"name", "keep-b"}});
    // The spin's answer already held the balance after the bet and any win, so no second login is
    // needed before the restart.
    EXPECT_EQ(afterB->response.chips, spin->response.chips);
}

TEST_F(LifecycleTest, AdminGrantsAndListsTables) {
    std::string player = LoginGuest("granted");
    // A second store on the database the running server uses, so the grants are made beside the
    // server and not through it.
    auto store = SqlAccountStore::Open(config_.database.string());
    std::ostringstream out;
    AdminCommands admin(*store, 0, out);
    EXPECT_TRUE(admin.Grant(player, 1000, 2));
    // The balance is now the starting chips plus 1000, so taking one chip more than that would
    // leave -1 and is refused.
    EXPECT_FALSE(admin.Grant(player, -(config_.startChips + 1001), 0));
    EXPECT_FALSE(admin.Grant("nobody", 1, 0));
    auto login = Call<PlayerData>("checkUserMultiLogin", {{"playerId", player}});
    EXPECT_EQ(store->BalanceOf(player)->chips, config_.startChips + 1000);
    EXPECT_EQ(store->BalanceOf(player)->credits, config_.startCredits + 2);

    Call<PlayerData>("findTable", {{"playerId", player}, {"type", "limit"}, {"bootAmount", "1000"}});
    // The snapshot is the account writer's job: it lands shortly after the answer, never in the tables' way.
    for (int i = 0; i < 400 && out.str().find("1 open table(s)") == std::string::npos; ++i) {
        // Up to 400 tries with 5 ms between them give the snapshot about two seconds to appear.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Cleared before each listing, so the checks after the loop see the last listing alone.
        out.str("");
        EXPECT_TRUE(admin.ListTables());
    }
    EXPECT_NE(out.str().find("limit"), std::string::npos);
    EXPECT_NE(out.str().find("1 open table(s)"), std::string::npos);
}

// bind_address "localhost": the lobby and the tables answer on both loopback addresses, under the certificate that
// init made.
class BothLoopbacksTest : public ServerFixture {
protected:
    void Configure(ServerConfig& config) override {
        // The probe is a temporary and is gone before the server binds. Without an IPv6 loopback
        // the configured addresses stay as they were and the test skips itself.
        hasV6_ = RefusingLoopbackV6(0).Bound();
        if (hasV6_) config.bindAddresses = {"127.0.0.1", "::1"};
    }
    bool hasV6_ = false;
};

TEST_F(BothLoopbacksTest, LobbyAndTablesAnswerOnEachFamily) {
    if (!hasV6_) GTEST_SKIP() << "this machine has no IPv6 loopback";
    for (const char* address : {"127.0.0.1", "::1"}) {
        TlsClient lobby(server_->Port(), dir_ / "ca.crt", address);
        // Status 0 stands for no answer at all; any HTTP status proves that the address is bound
        // and its certificate accepted.
        EXPECT_NE(lobby.Get("/getVersion").status, 0) << address << ": no answer over verified TLS";
        TlsClient tables(server_->TablePort(), dir_ / "ca.crt", address);
        EXPECT_TRUE(tables.Connect()) << address;
    }
    auto lines = log_.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "tables listening on wss://127.0.0.1:" + std::to_string(server_->TablePort()) +
                            ", wss://[::1]:" + std::to_string(server_->TablePort())),
              lines.end())
        << ::testing::PrintToString(lines);
}

TEST_F(LifecycleTest, InitKeepsExistingFilesAndWritesAMatchingClientConfig) {
    // The mask drops the file type bits and leaves the permissions, so 0600 means that the owner
    // alone may read and write.
    auto mode = [&](const char* name) {
        struct stat st {};
        ::stat((dir_ / name).c_str(), &st);
        return st.st_mode & 0777;
    };
    for (const char* secret : {"server.conf", "client.conf", "server.key", "ca.key"}) EXPECT_EQ(mode(secret), 0600u) << secret;
    std::ifstream before(dir_ / "server.conf");
    std::string original((std::istreambuf_iterator<char>(before)), {});
    std::ostringstream out;
    std::string error;
    // A second init on the same directory succeeds, prints nothing and ignores the new port 9999:
    // the file stays byte for byte the same, and the client's file below still says 8443.
    ASSERT_TRUE(InitCommand::Run(dir_, 9999, out, &error)) << error;
    EXPECT_EQ(out.str(), "");
    std::ifstream after(dir_ / "server.conf");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), original);

    auto client = AppConfig::Load(dir_ / "client.conf");
    ASSERT_TRUE(client) << client.error;
    EXPECT_EQ(client.config->aesKey, config_.aesKey);
    EXPECT_EQ(client.config->aesIv, config_.aesIv);
    EXPECT_EQ(client.config->baseUrl, "https://127.0.0.1");
    EXPECT_EQ(client.config->apiPort, "8443");
    // Init writes the resolved path, so the expected one must be resolved too in case the
    // directory is reached through a symbolic link.
    EXPECT_EQ(client.config->caFile, (std::filesystem::canonical(dir_) / "ca.crt").string());
    // The settings' support links: a local mailbox and the page the server serves from its asset folder.
    EXPECT_EQ(client.config->supportMail, "support@localhost");
    EXPECT_EQ(client.config->privacyUrl, "https://127.0.0.1:8443/brisk-images/support.txt");
    std::ifstream page(config_.assetDir / "support.txt");
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(page)), {}).find("support@localhost"), std::string::npos);

    // A new directory gets its own key, and its first table port follows the API port: 9443 gives
    // 9444.
    auto other = dir_ / "second";
    ASSERT_TRUE(InitCommand::Run(other, 9443, out, &error)) << error;
    auto second = ServerConfig::Load(other / "server.conf");
    ASSERT_TRUE(second.config);
    EXPECT_EQ(second.config->apiPort, 9443);
    EXPECT_EQ(second.config->firstTablePort, 9444);
    EXPECT_NE(second.config->aesKey, config_.aesKey);
    // AES-256 takes a key of 32 bytes, and its initialisation vector is one block of 16.
    EXPECT_EQ(second.config->aesKey.size(), 32u);
    EXPECT_EQ(second.config->aesIv.size(), 16u);
    EXPECT_EQ(second.config->assetDir, std::filesystem::canonical(other) / "brisk-images");

    std::filesystem::create_directories(dir_ / "art");
    // An existing folder that is passed in is used where it stands, in place of the default one
    // inside the server's directory.
    ASSERT_TRUE(InitCommand::Run(dir_ / "third", 9443, out, &error, dir_ / "art")) << error;
    EXPECT_EQ(ServerConfig::Load(dir_ / "third" / "server.conf").config->assetDir, std::filesystem::canonical(dir_ / "art"));
    // The missing folder is noticed before anything is written, so a failed init leaves no
    // half-made directory behind.
    EXPECT_FALSE(InitCommand::Run(dir_ / "fourth", 9443, out, &error, dir_ / "no-such-art"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fourth"));
}

TEST_F(LifecycleTest, AnEmptyAssetFolderGetsTheStockPicturesAndTheirAddresses) {
    const auto stock = dir_ / "stock";
    std::filesystem::create_directories(stock);
    // Each file holds its own name as content, which is enough here because init is expected to
    // choose by file name.
    for (const char* name : {"profile_image_1.png", "promotion.png", "login_picture.png"}) std::ofstream(stock / name) << name;
    std::ofstream(stock / "notes.txt") << "not a picture";
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(InitCommand::Run(dir_ / "fresh", 9443, out, &error, {}, stock)) << error;
    auto fresh = ServerConfig::Load(dir_ / "fresh" / "server.conf");
    ASSERT_TRUE(fresh.config);
    EXPECT_TRUE(std::filesystem::exists(fresh.config->assetDir / "profile_image_1.png"));
    EXPECT_FALSE(std::filesystem::exists(fresh.config->assetDir / "notes.txt"));
    // Two of the stock names also fill settings: promotion.png and login_picture.png become
    // addresses under the asset address.
    EXPECT_EQ(fresh.config->promotionalImageUrl, fresh.config->assetUrl + "promotion.png");
    EXPECT_EQ(fresh.config->pinkyUrl, fresh.config->assetUrl + "login_picture.png");

    // An operator's own folder is left as it is, and no addresses point into it.
    const auto own = dir_ / "own-art";
    std::filesystem::create_directories(own);
    // One file is enough to make the folder count as the operator's own, even though a stock
    // folder is passed as well.
    std::ofstream(own / "table_bg.png") << "mine";
    ASSERT_TRUE(InitCommand::Run(dir_ / "owned", 9443, out, &error, own, stock)) << error;
    EXPECT_FALSE(std::filesystem::exists(own / "promotion.png"));
    EXPECT_EQ(ServerConfig::Load(dir_ / "owned" / "server.conf").config->promotionalImageUrl, "");
}

TEST_F(LifecycleTest, TheServerIsOnlyTrustedThroughItsOwnAuthority) {
    auto other = dir_ / "other-ca";
    std::ostringstream out;
    std::string error;
    // A second init makes an authority of its own, unrelated to the one that signed the running
    // server's certificate.
    ASSERT_TRUE(InitCommand::Run(other, 9443, out, &error)) << error;
    // Both clients dial the same port and differ only in the authority they check against, so the
    // refusal can come from nothing else.
    TlsClient stranger(server_->Port(), other / "ca.crt");
    EXPECT_FALSE(stranger.Connect());
    TlsClient trusted(server_->Port(), dir_ / "ca.crt");
    EXPECT_TRUE(trusted.Connect());
}

// At 0.001 requests per second a spent request takes 1000 seconds to come back, so during the test
// the burst of 5 is all there is.
class LimitsTest : public ServerFixture {
protected:
    void Configure(ServerConfig& config) override {
        config.maxConnectionsPerAddress = 2;
        config.requestsPerSecond = 0.001;
        config.requestBurst = 5;
    }
};

TEST_F(LimitsTest, ConnectionsPerAddressAndRequestRateAreCapped) {
    // The test makes its own clients and leaves the fixture's unused, since a connection of that
    // one would take one of the two places.
    TlsClient first(server_->Port(), dir_ / "ca.crt"), second(server_->Port(), dir_ / "ca.crt"),
        third(server_->Port(), dir_ / "ca.crt");
    ASSERT_TRUE(first.Connect());
    ASSERT_TRUE(second.Connect());
    EXPECT_FALSE(third.Connect());
    second.Close();
    // The server notices the closed connection on its own time.
    bool reconnected = false;
    // Retries for at least two seconds, 200 times 10 ms, before giving up on the freed place.
    for (int i = 0; i < 200 && !reconnected; ++i) {
        reconnected = third.Connect();
        if (!reconnected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reconnected);

    // Eight requests against a burst of five: the first five answer 200 and the other three 429.
    // Connecting alone has used up none of them.
    int ok = 0, limited = 0;
    for (int i = 0; i < 8; ++i) {
        int status = first.Get("/getVersion").status;
        ok += status == 200;
        limited += status == 429;
    }
    EXPECT_EQ(ok, 5);
    EXPECT_EQ(limited, 3);
}

// One second for both limits keeps the test short, while the ten seconds allowed below leave room
// for a slow machine.
class TimeoutTest : public ServerFixture {
protected:
    void Configure(ServerConfig& config) override {
        config.requestTimeoutSeconds = 1;
        config.idleTimeoutSeconds = 1;
    }
};

TEST_F(TimeoutTest, ASilentConnectionIsClosedAndItsSlotFreed) {
    TlsClient silent(server_->Port(), dir_ / "ca.crt");
    // Completes the handshake but never sends a request, so the server has nothing to answer and
    // must end the connection by itself.
    ASSERT_TRUE(silent.Connect());
    EXPECT_TRUE(silent.ClosedByServerWithin(std::chrono::seconds(10)));
    // Kept alive after an answer, then idle: closed as well.
    TlsClient idle(server_->Port(), dir_ / "ca.crt");
    ASSERT_EQ(idle.Get("/getVersion").status, 200);
    EXPECT_TRUE(idle.ClosedByServerWithin(std::chrono::seconds(10)));
    // A request from the fixture's own client shows that the server still serves others after
    // closing both connections.
    EXPECT_EQ(Call<PlayerData>("getVersion")->status, "success");
}

}  // namespace
}  // namespace tp::server::test
