/*
 * Plays whole rounds on the real scene: the tests tap the stake buttons, let the countdown run
 * out, and then answer the round request in the server's place. The controller takes the displayed
 * chips down by the stakes when betting closes, deals what the answer holds, and shows the balance
 * the server sent. Time moves only through Run and Frames, so each check depends on the seconds
 * run before it. An answer can be given only after the bets have closed, since the request does
 * not exist earlier. Refusals, lost requests and unusable deals follow the same path up to the
 * answer.
 */
#include "andarbahar/AndarBaharFixture.h"

#include "andarbahar/ABCardCell.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/Node.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace tp::test {
namespace {

using nlohmann::json;

constexpr const char* API = "andarBaharRound";
constexpr const char* OH_SNAP = "Oh Snap! Something went wrong :(";

// Builds a successful server answer. The amounts are passed as text, as the stakes are in the
// request, and the joker stands apart from the cards, which each name their side.
json Round(json joker, json cards, const std::string& winner, const std::string& win, const std::string& chips) {
    return {{"status", "success"},
            {"response",
             {{"joker", std::move(joker)},
              {"cards", std::move(cards)},
              {"winner", winner},
              {"winAmount", win},
              {"chips", chips}}}};
}

// The shipped scene with its controller: rounds as the player plays them through the stake buttons.
class ABRoundFixture : public AndarBaharFixture {
protected:
    // A hidden box gives a marker instead of its old text, so a check cannot pass on a message the
    // player no longer sees.
    std::string Message() const { return Shown("ABMessageBox") ? TextOf("ABWaitingText") : std::string("<hidden>"); }
    // Stakes 100 on Andar and 500 on Bahar through the buttons, once betting is open.
    void StakeBothSides() {
        // Betting opens about one second after the scene, and the buttons are of use only from
        // then on. The first tap on a side stakes 100 and the second raises it to 500.
        Run(1.1);
        Tap("AndarPlusButton");
        Tap("BaharPlusButton");
        Tap("BaharPlusButton");
    }
};

TEST_F(ABRoundFixture, ARoundPlaysTheServersDealAndBalance) {
    // Far beyond the exact range of a double: every chip counts.
    const std::int64_t balance = 9007199254740993;
    OpenTable(balance);
    EXPECT_EQ(TextOf("ABPlayerChipsText"), LobbyKit::FormatNumberOnTable(balance));
    StakeBothSides();
    EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Betting);
    EXPECT_EQ(Message(), "Game starting in 10");
    EXPECT_FALSE(Usable("ABBackButton"));
    EXPECT_EQ(TextOf("AndarTotalText"), "100");
    EXPECT_EQ(TextOf("BaharTotalText"), "500");
    EXPECT_TRUE(engine.Find("ABPlayerTimerRing")->ActiveSelf());
    EXPECT_TRUE(RequestsTo(API).empty());

    // StakeBothSides has already used 1.1 seconds, so this runs more than a second past the close.
    // That does no harm, because the round then waits for the server's answer.
    RunToBetsClosed();
    EXPECT_EQ(PayloadOf(API), (json{{"playerId", "P1"}, {"andar", "100"}, {"bahar", "500"}}));
    EXPECT_TRUE(Usable("ABBackButton"));
    EXPECT_FALSE(options->_options->interactable);
    // The stakes leave the displayed balance before the server has answered: 100 + 500 = 600.
    EXPECT_EQ(TextOf("ABPlayerChipsText"), LobbyKit::FormatNumberOnTable(balance - 600));

    // The joker is a seven; Andar's club two, then Bahar's spade seven wins. A deal the view shows whole, as sent.
    const json cards = json::array({Card("club", "two", "andar"), Card("spade", "seven", "bahar")});
    // The server's balance already includes the result: 600 staked and 1,000 won make the starting
    // balance plus 400.
    Answer(API, Round(Card("heart", "seven"), cards, "bahar", "1000", std::to_string(balance + 400)));
    // The session takes the new balance at once, while the label changes only after the result has
    // been shown, so the player does not learn the outcome before the cards.
    EXPECT_EQ(session->localPlayerChips, balance + 400);
    EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Dealing);
    // At this point only the joker lies on the table. After 1.9 seconds in all, both side cards
    // have followed and the result is up.
    Run(0.7);
    EXPECT_EQ(view->DealtCards().size(), 1u);
    Run(1.2);
    const auto dealt = view->DealtCards();
    ASSERT_EQ(dealt.size(), 3u);
    EXPECT_EQ(dealt[0]->card_Img->sprite, "heart-seven");
    EXPECT_EQ(dealt[2]->card_Img->sprite, "spade-seven");
    // Place 0 belongs to the joker, 1 to Andar and 2 to Bahar. The small tolerance allows for the
    // end of the card's movement.
    const Vec3 bahar = view->gameCardRefs[2].Get()->WorldPosition();
    EXPECT_NEAR(dealt[2]->GetNode().WorldPosition().x, bahar.x, 0.01f);
    EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Result);
    EXPECT_TRUE(Shown("BaharGlow"));
    EXPECT_FALSE(Shown("AndarGlow"));
    EXPECT_TRUE(Shown("ABPlayerWinGlow"));
    EXPECT_EQ(Message(), "Bahar wins! You won 1,000");
    Run(AndarBaharManager::RESULT_SECONDS);
    EXPECT_EQ(TextOf("ABPlayerChipsText"), LobbyKit::FormatNumberOnTable(balance + 400));
    // The list has no second "betting" yet: one RESULT_SECONDS passes before the balance is shown,
    // and another before the next round opens.
    EXPECT_EQ(status, (std::vector<std::string>{"betting", "deal", "result",
                                                "round 1 chips " + std::to_string(balance + 400)}));

    // The next round begins on a clear table with the stakes kept.
    Run(AndarBaharManager::RESULT_SECONDS);
    EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Betting);
    EXPECT_EQ(status.back(), "betting");
    EXPECT_TRUE(view->DealtCards().empty());
    EXPECT_FALSE(Shown("BaharGlow"));
    EXPECT_EQ(TextOf("BaharTotalText"), "500");
    EXPECT_TRUE(options->_options->interactable);
}

TEST_F(ABRoundFixture, ALostRoundSendsTheStakesToTheDealer) {
    OpenTable();
    Run(1.1);
    Tap("AndarPlusButton");
    RunToBetsClosed();
    const json cards = json::array({Card("club", "two", "andar"), Card("spade", "king", "bahar")});
    // Bahar's king matches the joker, so the single Andar stake of 100 is lost: 5,000,000 becomes
    // 4,999,900, which the table groups as 49,99,900.
    Answer(API, Round(Card("heart", "king"), cards, "bahar", "0", "4999900"));
    Run(2.0);
    EXPECT_EQ(Message(), "Bahar wins! Better luck next time!");
    EXPECT_FALSE(Shown("ABPlayerWinGlow"));
    Run(AndarBaharManager::RESULT_SECONDS);
    EXPECT_EQ(TextOf("ABPlayerChipsText"), "49,99,900");
    EXPECT_EQ(manager->RoundsPlayed(), 1);
}

TEST_F(ABRoundFixture, RefusedOrLostRoundsGiveTheStakesBackAndSayWhy) {
    struct Case {
        const char* what;
        json answer;  // null: the request fails on the way
        std::string message;
        std::string chips;
    };
    // The refusal carries its own balance, 4,000,000, and that is shown instead of the refunded
    // 5,000,000. A lost request has no balance to offer, so the stakes are simply put back. An
    // answer without cards counts as a failure even though its status is success.
    const std::vector<Case> cases{
        {"refusal",
         {{"status", "error"},
          {"popupMessageTitle", "Andar Bahar"},
          {"popupMessageBody", "You do not have enough chips for these stakes."},
          {"response", {{"chips", "4000000"}}}},
         "You do not have enough chips for these stakes.",
         "40,00,000"},
        {"transport failure", nullptr, OH_SNAP, "50,00,000"},
        {"deal that cannot be shown", Round(Card("heart", "king"), json::array(), "bahar", "0", "5000000"), OH_SNAP,
         "50,00,000"},
    };
    // Loading the scene anew gives each case a fresh manager, which is why the failed count is 1
    // every time and does not add up.
    for (const Case& c : cases) {
        toasts.Clear();
        session->localPlayerChips = 5000000;
        OpenTable();
        StakeBothSides();
        RunToBetsClosed();
        EXPECT_EQ(TextOf("ABPlayerChipsText"), "49,99,400") << c.what;
        if (c.answer.is_null()) {
            Fail(API);
        } else {
            Answer(API, c.answer);
        }
        EXPECT_EQ(Message(), c.message) << c.what;
        EXPECT_EQ(TextOf("ABPlayerChipsText"), c.chips) << c.what;
        EXPECT_EQ(TextOf("AndarTotalText"), "0") << c.what;
        EXPECT_TRUE(view->DealtCards().empty()) << c.what;
        EXPECT_EQ(manager->RoundsPlayed(), 0) << c.what;
        EXPECT_EQ(manager->RoundsFailed(), 1) << c.what;
        // Only the general error also raises a toast. The server's own refusal text appears in the
        // message box alone.
        EXPECT_EQ(LastToast(), c.message == OH_SNAP ? OH_SNAP : "") << c.what;
        // Then the next round's betting.
        Run(AndarBaharManager::MESSAGE_SECONDS + 0.1);
        EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Betting) << c.what;
    }
}

TEST_F(ABRoundFixture, NoStakeSendsNoRound) {
    OpenTable();
    RunToBetsClosed();
    EXPECT_TRUE(RequestsTo(API).empty());
    // A countdown that ends without a stake is not a failure: the player gets a hint, nothing is
    // sent, and the failed count stays at 0.
    EXPECT_EQ(Message(), "Place a stake on Andar or Bahar");
    Run(AndarBaharManager::MESSAGE_SECONDS + 0.1);
    EXPECT_EQ(manager->CurrentPhase(), AndarBaharManager::Phase::Betting);
    EXPECT_EQ(manager->RoundsFailed(), 0);
}

TEST_F(ABRoundFixture, TheLobbyOpensTheTableAndTheBackButtonLeadsBack) {
    Open();
    Tap("AndarBaharButton");
    Frames(2);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "AndarBaharScene");
    EXPECT_EQ(TextOf("AndarBaharButtonText"), "<no AndarBaharButtonText>");  // gone with the lobby
    // The back button is locked while betting is open, so leaving has to wait for the close.
    RunToBetsClosed();
    Tap("ABBackButton");
    Frames(2);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "MainMenuScene");
}

}  // namespace
}  // namespace tp::test
