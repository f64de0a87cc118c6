#include "ServerFixture.h"

#include "server/db/SqlAccountStore.h"
#include "server/rules/Card.h"

namespace tp::server::test {
namespace {

using nlohmann::json;

class AndarBaharServerTest : public ServerFixture {
protected:
    void Configure(ServerConfig& config) override { config.abSeed = 20261224; }

    json Round(const json& payload) {
        auto text = CallText("andarBaharRound", payload);
        return text ? json::parse(*text, nullptr, false) : json();
    }
    std::int64_t ChipsInDatabase(const std::string& player) {
        std::optional<AccountBalance> balance;
        OnLogic([&] { balance = SqlAccountStore::Open(config_.database.string())->BalanceOf(player); });
        return balance ? balance->chips : -1;
    }
};

// What the client is told must be a deal the rule allows, paid by the pay table, with the balance of the database.
TEST_F(AndarBaharServerTest, RoundsThroughTheServerFollowTheRuleAndSettleInTheDatabase) {
    std::string player = LoginGuest("andar-bahar");
    std::int64_t chips = config_.startChips;
    int andarWins = 0;
    for (int i = 0; i < 12; ++i) {
        const std::int64_t andar = 100 + 50 * i, bahar = i % 3 == 0 ? 0 : 300;
        json answer = Round({{"playerId", player}, {"andar", std::to_string(andar)}, {"bahar", std::to_string(bahar)}});
        ASSERT_EQ(answer.value("status", ""), "success") << answer.dump();
        const json& response = answer["response"];
        auto joker = Card::FromJson(response["joker"]);
        ASSERT_TRUE(joker) << response.dump();
        const json& cards = response["cards"];
        ASSERT_TRUE(cards.is_array() && !cards.empty());
        for (std::size_t k = 0; k < cards.size(); ++k) {
            auto card = Card::FromJson(cards[k]);
            ASSERT_TRUE(card) << cards[k].dump();
            EXPECT_EQ(cards[k].value("side", ""), k % 2 == 0 ? "andar" : "bahar");
            EXPECT_EQ(card->rank == joker->rank, k + 1 == cards.size()) << response.dump();
        }
        const std::string winner = cards.back().value("side", "");
        EXPECT_EQ(response.value("winner", ""), winner);
        const std::int64_t returned = winner == "andar" ? andar * 19 / 10 : bahar * 2;
        chips += returned - andar - bahar;
        EXPECT_EQ(response.value("winAmount", ""), std::to_string(returned));
        EXPECT_EQ(response.value("chips", ""), std::to_string(chips));
        EXPECT_EQ(ChipsInDatabase(player), chips);
        andarWins += winner == "andar";
    }
    // The seeded shuffle gives both sides wins.
    EXPECT_GT(andarWins, 0);
    EXPECT_LT(andarWins, 12);
    bool logged = false;
    for (const auto& line : log_.Lines())
        logged |= line.rfind("andarBaharRound: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// The session check itself is covered with every other player-bound request in SessionTokenTest.
TEST_F(AndarBaharServerTest, ARefusalTellsTheUnchangedBalance) {
    std::string player = LoginGuest("andar-bahar-refused");
    json refused = Round({{"playerId", player}, {"andar", "1e3"}, {"bahar", "0"}});
    EXPECT_EQ(refused.value("status", ""), "error");
    EXPECT_FALSE(refused.value("popupMessageBody", "").empty());
    EXPECT_EQ(refused["response"], json({{"chips", std::to_string(config_.startChips)}}));
    EXPECT_EQ(ChipsInDatabase(player), config_.startChips);
}

}  // namespace
}  // namespace tp::server::test
