#include "server/api/ServerConfig.h"

#include <gtest/gtest.h>

namespace tp::server {
namespace {

const std::string SECRETS =
    "[security]\naes_key = \"0123456789abcdef0123456789abcdef\"\naes_iv = \"0123456789abcdef\"\n"
    "[store]\nhmac_key = \"store-key-0123456789\"\n";

TEST(ServerConfigTest, DefaultsFillWhatTheFileLeavesOut) {
    auto loaded = ServerConfig::Parse(SECRETS + "[server]\napi_port = 9000\ndatabase = \"data/x.db\"\n", "/srv/tp");
    ASSERT_TRUE(loaded.config) << loaded.error;
    const auto& c = *loaded.config;
    EXPECT_EQ(c.apiPort, 9000);
    EXPECT_EQ(c.firstTablePort, 9001);
    EXPECT_EQ(c.database, "/srv/tp/data/x.db");
    EXPECT_EQ(c.certificate, "/srv/tp/server.crt");
    EXPECT_EQ(c.assetUrl, "https://127.0.0.1:9000/brisk-images/");
    EXPECT_EQ(c.dailyIntervalSeconds, 14400);
    EXPECT_EQ(c.bootAmounts.at("OLC"), std::vector<std::int64_t>{1000});
    EXPECT_EQ(c.packages.size(), 11u);
    EXPECT_EQ(c.packages[10].productId, "com.orvantile.pack11");
    EXPECT_EQ(c.deals.size(), 6u);
    EXPECT_FALSE(c.slotsSeed);
    EXPECT_FALSE(c.deckSeed);
    EXPECT_FALSE(c.abSeed);
    EXPECT_EQ(c.abMinStake, 100);
    EXPECT_EQ(c.abAndarReturnPercent, 190);
    EXPECT_EQ(c.abBaharReturnPercent, 200);
    EXPECT_FALSE(c.botsSteady);
    EXPECT_EQ(c.tablePublicPort, 0);
}

TEST(ServerConfigTest, ReadsTablesAndOffers) {
    auto loaded = ServerConfig::Parse(SECRETS + R"(
[tables.boot_amounts]
limit = [100, 200]
[[store.packages]]
product_id = "com.orvantile.pack1"
chips = 5
promo_type = "1"
price = "Rs 20"
[slots]
seed = 7
pair = 3
[andar_bahar]
min_stake = 500
max_stake = 90000
andar_return_percent = 195
bahar_return_percent = 210
seed = 13
[tables]
deck_seed = 11
bot_style = "steady"
public_port = 9100
)",
                                      "/x");
    ASSERT_TRUE(loaded.config) << loaded.error;
    EXPECT_EQ(loaded.config->bootAmounts.at("limit"), (std::vector<std::int64_t>{100, 200}));
    EXPECT_EQ(loaded.config->bootAmounts.at("nolimit").size(), 4u);
    ASSERT_EQ(loaded.config->packages.size(), 1u);
    EXPECT_EQ(loaded.config->packages[0].id, "com.orvantile.pack1");
    EXPECT_EQ(loaded.config->packages[0].promoType, "1");
    EXPECT_EQ(loaded.config->packages[0].price, "Rs 20");
    EXPECT_EQ(loaded.config->slotsSeed, 7u);
    EXPECT_EQ(loaded.config->slotPair, 3);
    EXPECT_EQ(loaded.config->deckSeed, 11u);
    EXPECT_EQ(loaded.config->abMinStake, 500);
    EXPECT_EQ(loaded.config->abMaxStake, 90000);
    EXPECT_EQ(loaded.config->abAndarReturnPercent, 195);
    EXPECT_EQ(loaded.config->abBaharReturnPercent, 210);
    EXPECT_EQ(loaded.config->abSeed, 13u);
    EXPECT_TRUE(loaded.config->botsSteady);
    EXPECT_EQ(loaded.config->tablePublicPort, 9100);
}

TEST(ServerConfigTest, ReadsTheLimitsAgainstHostileLoad) {
    auto defaults = ServerConfig::Parse(SECRETS, "/x");
    ASSERT_TRUE(defaults.config) << defaults.error;
    EXPECT_EQ(defaults.config->addressSharePercent, HttpsServer::Options::DEFAULT_ADDRESS_SHARE_PERCENT);
    EXPECT_EQ(defaults.config->tableSendQueueBytes, SocketIoServerSettings::DEFAULT_MAX_OUTGOING_BYTES);
    auto loaded = ServerConfig::Parse(SECRETS + R"(
[limits]
address_share_percent = 10
pressure_percent = 80
pressure_grace_seconds = 0.5
table_send_queue_bytes = 1000
table_event_queue_bytes = 2000
table_event_queue_total_bytes = 3000
trusted_proxies = ["10.0.0.7", "::1"]
)",
                                      "/x");
    ASSERT_TRUE(loaded.config) << loaded.error;
    const auto& c = *loaded.config;
    EXPECT_EQ(c.addressSharePercent, 10);
    EXPECT_EQ(c.pressurePercent, 80);
    EXPECT_DOUBLE_EQ(c.pressureGraceSeconds, 0.5);
    EXPECT_EQ(c.tableSendQueueBytes, 1000u);
    EXPECT_EQ(c.tableEventQueueBytes, 2000u);
    EXPECT_EQ(c.tableEventQueueTotalBytes, 3000u);
    EXPECT_EQ(c.trustedProxies, (std::vector<std::string>{"10.0.0.7", "::1"}));
    EXPECT_TRUE(defaults.config->trustedProxies.empty()) << "no balancer is trusted unless named";
}

TEST(ServerConfigTest, BindAddressIsOneOrSeveralAndLocalhostMeansBothLoopbacks) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {"127.0.0.1"}},
        {"bind_address = \"::1\"", {"::1"}},
        {"bind_address = \"localhost\"", {"127.0.0.1", "::1"}},
        {"bind_address = [\"::1\", \"localhost\", \"10.0.0.5\"]", {"::1", "127.0.0.1", "10.0.0.5"}},
    };
    for (const auto& [line, addresses] : cases) {
        auto loaded = ServerConfig::Parse(SECRETS + "[server]\n" + line + "\n", "/x");
        ASSERT_TRUE(loaded.config) << line << ": " << loaded.error;
        EXPECT_EQ(loaded.config->bindAddresses, addresses) << line;
    }
    auto both = ServerConfig::Parse(SECRETS + "[server]\nbind_address = \"localhost\"\n", "/x");
    EXPECT_EQ(both.config->ListenUrls("wss", 9001), "wss://127.0.0.1:9001, wss://[::1]:9001");
}

TEST(ServerConfigTest, TheAccountsLiveInTheFileUnlessADatabaseUrlIsGiven) {
    auto file = ServerConfig::Parse(SECRETS + "[server]\ndatabase = \"x.db\"\n", "/srv/tp");
    ASSERT_TRUE(file.config) << file.error;
    EXPECT_EQ(file.config->DatabaseLocation(), "/srv/tp/x.db");
    auto url = ServerConfig::Parse(SECRETS + "[database]\nurl = \"postgresql://tp:s3cret@127.0.0.1:5432/tp\"\n", "/x");
    ASSERT_TRUE(url.config) << url.error;
    EXPECT_EQ(url.config->DatabaseLocation(), "postgresql://tp:s3cret@127.0.0.1:5432/tp");
    EXPECT_EQ(url.config->DatabaseShown(), "postgresql://tp:***@127.0.0.1:5432/tp");
}

TEST(ServerConfigTest, ARoleAndTheClusterSettingsNameWhatAProcessRuns) {
    auto both = ServerConfig::Parse(SECRETS + "[server]\napi_port = 9000\n", "/x");
    ASSERT_TRUE(both.config) << both.error;
    EXPECT_EQ(both.config->role, ServerConfig::Role::Both);
    EXPECT_EQ(both.config->processId, "127.0.0.1:9001");  // the table host and port the clients are sent to
    auto tables =
        ServerConfig::Parse(SECRETS +
                                "[server]\nrole = \"tables\"\n[tables]\nhost = \"10.0.0.7\"\npublic_port = 7000\n"
                                "[cluster]\ncapacity = 300\nheartbeat_expiry_seconds = 9\n",
                            "/x");
    ASSERT_TRUE(tables.config) << tables.error;
    EXPECT_EQ(tables.config->role, ServerConfig::Role::Tables);
    EXPECT_EQ(tables.config->processId, "10.0.0.7:7000");
    EXPECT_EQ(tables.config->tableCapacity, 300);
    EXPECT_EQ(tables.config->heartbeatExpirySeconds, 9);
    auto api = ServerConfig::Parse(SECRETS + "[server]\nrole = \"api\"\n[cluster]\nprocess_id = \"lobby-2\"\n", "/x");
    ASSERT_TRUE(api.config) << api.error;
    EXPECT_EQ(api.config->role, ServerConfig::Role::Api);
    EXPECT_EQ(api.config->processId, "lobby-2");
}

TEST(ServerConfigTest, RefusesBadValuesWithAReadableReason) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not TOML", SECRETS + "[server\n"},
        {"no key", "[store]\nhmac_key = \"store-key-0123456789\"\n"},
        {"short key",
         "[security]\naes_key = \"short\"\naes_iv = \"0123456789abcdef\"\n[store]\nhmac_key = "
         "\"store-key-0123456789\"\n"},
        {"no store key", "[security]\naes_key = \"0123456789abcdef0123456789abcdef\"\naes_iv = \"0123456789abcdef\"\n"},
        {"port as text", SECRETS + "[server]\napi_port = \"8443\"\n"},
        {"port too large", SECRETS + "[server]\napi_port = 70000\n"},
        {"negative chips", SECRETS + "[game]\nstart_chips = -5\n"},
        {"unknown table type", SECRETS + "[tables.boot_amounts]\npoker = [1]\n"},
        {"zero boot", SECRETS + "[tables.boot_amounts]\nlimit = [0]\n"},
        {"unknown bot style", SECRETS + "[tables]\nbot_style = \"wild\"\n"},
        {"offer without product", SECRETS + "[[store.packages]]\nchips = 5\n"},
        {"bind to a host name", SECRETS + "[server]\nbind_address = \"game.example\"\n"},
        {"bind list with a number", SECRETS + "[server]\nbind_address = [\"127.0.0.1\", 8]\n"},
        {"empty bind list", SECRETS + "[server]\nbind_address = []\n"},
        {"no Andar Bahar minimum", SECRETS + "[andar_bahar]\nmin_stake = 0\n"},
        {"Andar Bahar maximum below the minimum", SECRETS + "[andar_bahar]\nmin_stake = 500\nmax_stake = 400\n"},
        {"Andar Bahar maximum near the overflow", SECRETS + "[andar_bahar]\nmax_stake = 9000000000000000000\n"},
        {"a win that returns less than the stake", SECRETS + "[andar_bahar]\nandar_return_percent = 90\n"},
        {"Andar Bahar stake as text", SECRETS + "[andar_bahar]\nmin_stake = \"100\"\n"},
        {"no share per address", SECRETS + "[limits]\naddress_share_percent = 0\n"},
        {"pressure past the cap", SECRETS + "[limits]\npressure_percent = 101\n"},
        {"no table send queue", SECRETS + "[limits]\ntable_send_queue_bytes = 0\n"},
        {"a database URL of another engine", SECRETS + "[database]\nurl = \"mysql://127.0.0.1/tp\"\n"},
        {"an unknown role", SECRETS + "[server]\nrole = \"lobby\"\n"},
        {"a heartbeat expiry shorter than two beats", SECRETS + "[cluster]\nheartbeat_expiry_seconds = 1\n"},
        {"no capacity", SECRETS + "[cluster]\ncapacity = 0\n"},
        {"a balancer by name", SECRETS + "[limits]\ntrusted_proxies = [\"balancer.example\"]\n"},
        {"a balancer as one address, not a list", SECRETS + "[limits]\ntrusted_proxies = \"10.0.0.7\"\n"},
    };
    for (const auto& [what, text] : cases) {
        auto loaded = ServerConfig::Parse(text, "/x");
        EXPECT_FALSE(loaded.config) << what;
        EXPECT_FALSE(loaded.error.empty()) << what;
        EXPECT_EQ(loaded.error.find("0123456789abcdef0123456789abcdef"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace tp::server
