#include "ServerFixture.h"

#include "core/PlayerData.h"
#include "platform/crypto/AesCbc.h"
#include "platform/crypto/Base64.h"

namespace tp::server::test {
namespace {

using nlohmann::json;

class BadInputTest : public ServerFixture {};

TEST_F(BadInputTest, BrokenEnvelopesGetARefusalAndTheServerKeepsRunning) {
    std::string player = LoginGuest("victim");
    std::string validJson = json{{"playerId", player}}.dump();
    std::string good = Seal(validJson);
    std::string cipherBytes = AesCbc::Encrypt(config_.aesKey, config_.aesIv, validJson).value();
    struct Case {
        const char* what;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"no query", "/dailyReward"},
        {"empty id", "/dailyReward?id="},
        {"other parameter", "/dailyReward?x=" + good},
        {"not Base64", "/dailyReward?id=@@@@"},
        {"Base64 without padding", "/dailyReward?id=" + good.substr(0, good.size() - 2)},
        {"percent-encoded Base64", "/dailyReward?id=%2B" + good},
        {"not whole blocks", "/dailyReward?id=" + Base64::Encode(cipherBytes.substr(0, 20))},
        {"wrong key", "/dailyReward?id=" + Base64::Encode(AesCbc::Encrypt(std::string(32, 'k'), config_.aesIv,
                                                                          validJson).value())},
        {"not JSON", "/dailyReward?id=" + Seal("hello there")},
        {"JSON array", "/dailyReward?id=" + Seal("[\"playerId\"]")},
        {"missing key", "/dailyReward?id=" + Seal("{\"player\":\"x\"}")},
        {"number instead of text", "/dailyReward?id=" + Seal("{\"playerId\":[1,2]}")},
        {"unknown player", "/dailyReward?id=" + Seal("{\"playerId\":\"0123456789abcdef01234567\"}")},
        {"login without device", "/onUserLogin?id=" + Seal("{\"playerId\":\"d\",\"type_facebook\":\"false\"}")},
        {"overlong name", "/onUserLogin?id=" + Seal(json{{"playerId", "d"}, {"type_facebook", "false"},
                                                         {"deviceId", "d"}, {"name", std::string(300, 'n')}}.dump())},
    };
    for (const auto& c : cases) {
        auto response = client_->Get(c.target);
        ASSERT_EQ(response.status, 200) << c.what;
        auto plain = Open(response.body);
        ASSERT_TRUE(plain) << c.what;
        auto record = RecordMapper::FromText<PlayerData>(*plain);
        ASSERT_TRUE(record) << c.what;
        EXPECT_EQ(record->status, "error") << c.what;
        EXPECT_FALSE(record->popupMessageBody.empty()) << c.what;
    }
    // None of them took a bonus.
    EXPECT_EQ(Call<PlayerData>("dailyReward", {{"playerId", player}})->status, "success");
}

TEST_F(BadInputTest, RequestsWithoutAnEnvelopeGetPlainHttpErrors) {
    struct Case {
        const char* what;
        std::string method, target;
        int status;
    };
    const std::vector<Case> cases = {
        {"unknown path", "GET", "/getEverything", 404},
        {"root", "GET", "/", 404},
        {"case matters", "GET", "/GETVERSION", 404},
        {"POST to a GET endpoint", "POST", "/getVersion", 405},
        {"GET to a purchase", "GET", "/purchase_chips", 405},
        {"DELETE", "DELETE", "/onUserLogin", 405},
        {"query over 64 KB", "GET", "/onUserLogin?id=" + std::string(65 * 1024, 'A'), 400},
    };
    for (const auto& c : cases) {
        TlsClient fresh(server_->Port(), dir_ / "ca.crt");
        EXPECT_EQ(fresh.Send(c.method, c.target, "", "").status, c.status) << c.what;
    }
    auto version = Call<PlayerData>("getVersion");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, "success");
}

TEST_F(BadInputTest, LogsHoldNoSecretsNoPayloadsAndNoPurchaseData) {
    std::string player = LoginGuest("quiet");
    Call<PlayerData>("getSlots", {{"playerId", player}, {"amount", "1000000"}});
    ASSERT_EQ(Call<PlayerData>("andarBaharRound", {{"playerId", player}, {"andar", "100"}, {"bahar", "0"}})->status,
              "success");
    client_->Get("/dailyReward?id=@@@");
    client_->Get("/dailyReward?id=" + Seal("not json"));
    std::string sealed = Seal(json{{"playerId", player}, {"package_name", "com.orvantile.pack1"}, {"amount", "9"}}.dump());
    client_->Post("/purchase_chips", "application/x-www-form-urlencoded",
                  "playerData=" + sealed + "&order_id=SIM.secret-order.00");
    client_->Get("/nothing-here");
    auto lines = log_.Lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(config_.aesKey), std::string::npos) << line;
        EXPECT_EQ(line.find(config_.aesIv), std::string::npos) << line;
        EXPECT_EQ(line.find(config_.storeKey), std::string::npos) << line;
        EXPECT_EQ(line.find("id="), std::string::npos) << line;
        EXPECT_EQ(line.find(sealed.substr(0, 16)), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-order"), std::string::npos) << line;
        EXPECT_EQ(line.find("package_name"), std::string::npos) << line;
        EXPECT_EQ(line.find(player), std::string::npos) << line;
        EXPECT_EQ(line.find(sessions_.Of(player)), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tp::server::test
