/*
 * Plays rounds of Andar Bahar against a real account store and checks the answer, the stored
 * balance and the log together. SetUp gives each test its own database file and a house with a
 * prepared deck, so the winner is known beforehand. The tests pass stakes as text, as a request
 * would bring them, along with an Account copy that may be older than the store. They cover paid
 * and lost rounds, refused stakes and a balance that fell in between.
 */
#include "server/api/AndarBaharHouse.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/db/SqlAccountStore.h"
#include "server/rules/FixedDeckSource.h"
#include "server/support/HandText.h"

namespace tp::server {
namespace {

using nlohmann::json;

class LinesLogger : public Logger {
public:
    // The view may end with the call, so the text is copied.
    void Write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The house on a real database file with a fixed deck: Bahar wins on the second card dealt.
class AndarBaharHouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(TP_BINARY_DIR) / "tmp" /
               ("andar-bahar-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run of the same test left, so accounts and balances start from
        // nothing.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        store_ = SqlAccountStore::Open((dir_ / "test.db").string());
        ASSERT_NE(store_, nullptr);
        // The seven of clubs is the joker, the two of hearts goes to Andar and the seven of spades
        // to Bahar, where it matches the joker's rank. Later rounds in a test count on this result
        // too.
        auto deck = std::make_unique<FixedDeckSource>(
            std::vector<std::vector<Card>>{FixedDeckSource::DeckStartingWith(Cards("7C 2H 7S"))});
        // Each stake must be at least 100 and both together at most 5000. A winning Bahar stake
        // returns 200 percent, so 200 gives 400.
        house_ = std::make_unique<AndarBaharHouse>(AndarBaharHouse::Settings{100, 5000, {190, 200}}, std::move(deck),
                                                   AndarBaharHouse::Services{*store_, clock_, &log_});
    }
    Account MakeAccount(const std::string& device, std::int64_t chips) {
        auto account = store_->Create({LoginKind::Guest, device, device, chips, 0});
        EXPECT_TRUE(account);
        return account.value_or(Account{});
    }
    // Reads the store, because an Account held by a test keeps its old balance.
    std::int64_t Chips(const Account& account) { return store_->BalanceOf(account.playerId)->chips; }

    std::filesystem::path dir_;
    ManualWallClock clock_;
    LinesLogger log_;
    std::unique_ptr<SqlAccountStore> store_;
    // Declared last and so destroyed first, while the store, clock and log it was given still
    // exist.
    std::unique_ptr<AndarBaharHouse> house_;
};

TEST_F(AndarBaharHouseTest, ARoundTakesTheStakesAndPaysTheWinningSide) {
    Account player = MakeAccount("player", 10000);
    json answer = house_->Play(player, "100", "200");
    EXPECT_EQ(answer["status"], "success");
    EXPECT_EQ(answer["response"]["joker"], json({{"type", "club"}, {"rank", "seven"}}));
    EXPECT_EQ(answer["response"]["cards"], json::parse(R"([{"type": "heart", "rank": "two", "side": "andar"},
                                                            {"type": "spade", "rank": "seven", "side": "bahar"}])"));
    EXPECT_EQ(answer["response"]["winner"], "bahar");
    EXPECT_EQ(answer["response"]["winAmount"], "400");
    // 10000 - 100 - 200 + 400 = 10100.
    EXPECT_EQ(answer["response"]["chips"], "10100");
    EXPECT_EQ(Chips(player), 10100);

    // A stake on the losing side alone comes back as nothing.
    auto after = store_->FindByPlayerId(player.playerId);
    // The account is read again because `player` still says 10000. The stake is exactly the upper
    // limit, which is allowed: 10100 - 5000 = 5100.
    json lost = house_->Play(*after, "5000", "0");
    EXPECT_EQ(lost["status"], "success");
    EXPECT_EQ(lost["response"]["winAmount"], "0");
    EXPECT_EQ(lost["response"]["chips"], "5100");
    EXPECT_EQ(Chips(player), 5100);

    ASSERT_EQ(log_.lines.size(), 2u);
    EXPECT_EQ(log_.lines[0],
              "andarBaharRound: " + player.uid +
                  " andar 100 bahar 200, joker club-seven, 2 cards, bahar wins, returned 400, chips 10100");
}

TEST_F(AndarBaharHouseTest, RefusedStakesChangeNothingAndTellTheBalance) {
    Account rich = MakeAccount("rich", 10000);
    Account poor = MakeAccount("poor", 300);
    const std::string unreadable = "The stakes could not be read. Please place them again.";
    struct Case {
        const Account& account;
        // No value means the field was absent, which is refused just like text that is not a plain
        // number.
        std::optional<std::string> andar, bahar;
        std::string body;
    };
    // Several rows sit one chip past a limit: 99 is under the minimum, 3000 + 2001 = 5001 is over
    // the maximum and 200 + 101 = 301 exceeds a balance of 300. A 0 means no stake on that side,
    // but 1 is a stake and too small. The last row has two readable numbers of 18 digits whose sum
    // still fits in 64 bits, so it must fail on the maximum and not wrap round.
    const Case cases[] = {
        {rich, "0", "0", "Please place a stake on Andar or Bahar."},
        {rich, "99", "0", "Each stake must be at least 100 chips."},
        {rich, "100", "1", "Each stake must be at least 100 chips."},
        {rich, "3000", "2001", "The stakes may add up to 5000 chips at most."},
        {poor, "200", "101", "You do not have enough chips for these stakes."},
        {poor, "0", "301", "You do not have enough chips for these stakes."},
        {rich, "1e3", "0", unreadable},
        {rich, "-5", "200", unreadable},
        {rich, "12abc", "0", unreadable},
        {rich, "100", "+100", unreadable},
        {rich, " 100", "0", unreadable},
        {rich, "100.0", "0", unreadable},
        {rich, "0x100", "0", unreadable},
        {rich, "", "100", unreadable},
        {rich, std::nullopt, "100", unreadable},
        {rich, "100", std::nullopt, unreadable},
        {rich, "9223372036854775807", "0", unreadable},
        {rich, "99999999999999999999999999", "0", unreadable},
        {rich, "999999999999999999", "999999999999999999", "The stakes may add up to 5000 chips at most."},
    };
    for (const Case& c : cases) {
        json answer = house_->Play(c.account, c.andar, c.bahar);
        const std::string what = c.andar.value_or("(none)") + " / " + c.bahar.value_or("(none)");
        EXPECT_EQ(answer["status"], "error") << what;
        EXPECT_EQ(answer["popupMessageBody"], c.body) << what;
        EXPECT_EQ(answer["response"], json({{"chips", std::to_string(c.account.chips)}})) << what;
    }
    EXPECT_EQ(Chips(rich), 10000);
    EXPECT_EQ(Chips(poor), 300);
    EXPECT_TRUE(log_.lines.empty());
    // All of the balance may be staked.
    EXPECT_EQ(house_->Play(poor, "100", "200")["status"], "success");
}

TEST_F(AndarBaharHouseTest, ABalanceThatFellSinceTheRequestBeganIsNotOverdrawn) {
    Account player = MakeAccount("spender", 10000);
    // The store now holds 200 while `player` keeps 10000, so a stake of 300 fits the copy but not
    // the real balance. The answer must report the stored 200.
    ASSERT_TRUE(store_->Adjust(player.playerId, -9800, 0, "elsewhere", 1));
    json answer = house_->Play(player, "300", "0");  // `player` still says 10000
    EXPECT_EQ(answer["status"], "error");
    EXPECT_FALSE(answer["popupMessageBody"].get<std::string>().empty());
    EXPECT_EQ(answer["response"]["chips"], "200");
    EXPECT_EQ(Chips(player), 200);
}

}  // namespace
}  // namespace tp::server
