/*
 * Checks the reel arithmetic on its own, then plays the slots scene against scripted server
 * answers. OpenSlots puts the balance and limits into the session before loading the scene; a test
 * then taps controls, answers the getSlots request with a Spin result and runs the reels out
 * before reading the outcome. The server's balance goes into the session as soon as the answer
 * arrives, while the buttons and result texts are checked after the reels have stopped. Amounts
 * are shown with Indian digit grouping, so 5000000 reads 50,00,000.
 */
#include "lobby/LobbyFixture.h"

#include "platform/ui/RectTransform.h"
#include "slots/ReelStrip.h"
#include "slots/SlotsManager.h"

namespace tp::test {
namespace {

using nlohmann::json;

// Builds a getSlots answer with its amounts as text, like the server's. Just the "error" status
// carries a popup body, and the defaults for win and rank suit a lost spin.
json Spin(const std::string& status, const std::string& chips, std::vector<std::string> cards,
          const std::string& win = "0", const std::string& rank = "") {
    return {{"status", status},
            {"popupMessageTitle", ""},
            {"popupMessageBody", status == "error" ? "You do not have enough chips for this bet." : ""},
            {"response", {{"chips", chips}, {"cards", cards}, {"winAmount", win}, {"rank", rank}}}};
}

TEST(ReelStripTest, EveryRankOffsetLandsItsCardAfterAnyNumberOfSpins) {
    for (float spins : {0.0f, 1.0f, 2.0f, 37.0f}) {
        for (const char* rank : ReelStrip::RANKS) {
            ReelStrip reel;
            // A full turn is 13 steps, one per rank, so whole turns must not change the card. For
            // the king after 37 turns the offset is 481 + 11.999 = 492.999, and the king has to be
            // in view.
            reel.offset = spins * 13.0f + ReelStrip::RankOffset(rank);
            EXPECT_EQ(reel.RankInView(), rank) << spins << " " << rank;
        }
    }
    // An unknown rank falls back to offset 0 and raises no error.
    EXPECT_EQ(ReelStrip::RankOffset("joker"), 0.0f);
    // The bad texts cover a missing separator, a missing half, an unknown suit, an unknown rank, a
    // wrong separator and an empty string.
    for (const char* text : {"heart", "heart-", "-ace", "star-ace", "heart-one", "heart_ace", ""})
        EXPECT_FALSE(ReelStrip::IsCardText(text)) << text;
    EXPECT_TRUE(ReelStrip::IsCardText("diamond-queen"));
}

// The shipped slots scene on a headless engine with a signed-in session and a scripted server.
class SlotsFixture : public LobbyFixture {
protected:
    void OpenSlots(std::int64_t chips = 50000000) {
        // These values are set before the load so that the scene opens with them.
        session->localPlayerChips = chips;
        session->maxSlotsChaalAmount = 8000000;
        session->slotPair = "2";
        session->slotTrail = "10";
        engine.Scenes().LoadScene("SlotsScene");
        Frames(2);
        // Looked up again on each call, because a test may open the scene twice and the earlier
        // pointer belongs to the scene that was replaced.
        slots = engine.FindObjectOfType<SlotsManager>(true);
        ASSERT_NE(slots, nullptr);
    }
    // A failed click ends this helper only; the test continues and is marked as failed.
    void Tap(const std::string& node) { ASSERT_TRUE(driver.Click(node)) << node; }
    // Runs the reels out and past the result.
    void RunReels() { engine.RunFor(SlotsManager::REEL_SECONDS + 1.2, 60); }

    SlotsManager* slots = nullptr;
};

TEST_F(SlotsFixture, ControlsStopAtTheirLimits) {
    OpenSlots(5000000);
    EXPECT_EQ(TextOf("PayValue4"), "2x");  // the pair row
    EXPECT_EQ(TextOf("SlotsChipsText"), "50,00,000");
    EXPECT_FALSE(Usable("BetDecreaseButton"));
    // The count starts at 10, so 39 taps bring it to 49 and the next one reaches the limit of 50.
    for (int i = 0; i < 39; ++i)
        Tap("SpinIncreaseButton");
    EXPECT_EQ(TextOf("SpinText"), "49");
    Tap("SpinIncreaseButton");
    EXPECT_EQ(TextOf("SpinText"), "50");
    EXPECT_FALSE(Usable("SpinIncreaseButton"));
    // Calls the method past the disabled button to show that it keeps the limit by itself.
    slots->IncreaseSpin();
    EXPECT_EQ(slots->numberOfSpins, 50);

    // Halving has a floor of 1,000,000: 1,500,000 would give 750,000 and 1,999,999 would give
    // 999,999, so both end at the floor. Doubling 4,000,000 would give 8,000,000, which is cut to
    // the balance of 5,000,000.
    struct Case {
        std::int64_t from;
        bool up;
        std::int64_t to;
    };
    // Balance 5,000,000 and a maximum of 8,000,000: doubling past the balance stops at it.
    for (const Case& c : std::vector<Case>{{1500000, false, 1000000},
                                           {1999999, false, 1000000},
                                           {4000000, false, 2000000},
                                           {2000000, true, 4000000},
                                           {4000000, true, 5000000}}) {
        slots->betAmount = c.from;
        c.up ? slots->IncreaseChips() : slots->DecreaseChips();
        EXPECT_EQ(slots->betAmount, c.to) << c.from << (c.up ? " up" : " down");
    }
    EXPECT_FALSE(Usable("BetIncreaseButton"));
    slots->betAmount = 1000000;
    // With the balance raised above the table maximum, the maximum of 8,000,000 becomes the limit
    // for the Max button.
    session->localPlayerChips = 50000000;
    Tap("MaxButton");
    EXPECT_EQ(TextOf("BetText"), "80,00,000");

    // The pay table slides in and out.
    auto* table = engine.Find("PayTablePanel")->GetComponent<RectTransform>();
    // The closed position is read from the scene, so the return trip is compared with the real
    // starting point. Opening moves the panel to the left, which lowers x.
    const float out = table->AnchoredPosition().x;
    Tap("PayTableButton");
    engine.RunFor(0.5, 60);
    EXPECT_LT(table->AnchoredPosition().x, out - 300);
    Tap("PayTableButton");
    engine.RunFor(0.5, 60);
    EXPECT_FLOAT_EQ(table->AnchoredPosition().x, out);
}

TEST_F(SlotsFixture, AWinAndALossAsTheServerDecides) {
    OpenSlots();
    Tap("SpinButton");
    EXPECT_FALSE(Usable("SpinButton"));
    EXPECT_EQ(PayloadOf("getSlots").dump(), R"({"amount":"1000000","playerId":"P1"})");
    Answer("getSlots", Spin("success", "51000000", {"heart-king", "spade-king", "club-two"}, "2000000", "Pair"));
    // Read before the reels run, so the balance has to come from the answer and not from the end
    // of the animation. It is 50,000,000 less the stake of 1,000,000 plus the win of 2,000,000.
    EXPECT_EQ(session->localPlayerChips, 51000000);
    RunReels();
    EXPECT_EQ(TextOf("WinnerText"), "You Won 20,00,000");
    EXPECT_EQ(TextOf("WinningTextPro"), "Pair");
    EXPECT_TRUE(Shown("WinGlow"));
    EXPECT_EQ(TextOf("SlotsChipsText"), "5,10,00,000");
    EXPECT_EQ(slots->slots[0]->CardInView(), "heart-king");
    EXPECT_EQ(slots->slots[2]->CardInView(), "club-two");
    EXPECT_TRUE(Usable("SpinButton"));

    Tap("SpinButton");
    // No answer has arrived yet, so starting a spin is what clears the glow of the last win.
    EXPECT_FALSE(Shown("WinGlow"));
    Answer("getSlots", Spin("lose", "50000000", {"diamond-king", "spade-nine", "club-five"}));
    // The second spin scrolls 13 more steps: king lands on 2 × 13 + 11.999.
    EXPECT_NEAR(slots->cardOffsets[0], 37.999f, 1e-3);
    // An unknown rank adds 0, which leaves the two turns alone: 2 × 13 = 26.
    EXPECT_NEAR(slots->reCardIndex("heart-joker"), 26.0f, 1e-4);
    RunReels();
    EXPECT_EQ(TextOf("WinnerText"), "Better luck next time!");
    EXPECT_EQ(TextOf("WinningTextPro"), "");
    EXPECT_EQ(slots->slots[0]->CardInView(), "diamond-king");
    EXPECT_TRUE(Usable("SpinButton"));
}

TEST_F(SlotsFixture, NoSpinGivesTheControlsBack) {
    OpenSlots();
    struct Case {
        const char* what;
        std::function<void()> answer;
        // The balance expected after the case. The order of the cases matters: the failed request
        // expects the 3,000,000 left by the refusal, since a failure brings no new balance.
        std::int64_t chips;
    };
    const std::vector<Case> cases = {
        {"refusal", [&] { Answer("getSlots", Spin("error", "3000000", {})); }, 3000000},
        {"request error", [&] { Fail("getSlots"); }, 3000000},
        {"cards that are no cards",
         [&] {
             // One good card does not save the answer. Its balance of 2,000,000 is still taken
             // over, even though the spin is dropped.
             Answer("getSlots", Spin("lose", "2000000", {"heart-ace", "heart", "star-two"}));
         },
         2000000},
    };
    for (const auto& c : cases) {
        slots->isPlayingAutoBet = false;
        Tap("AutoSpinButton");
        EXPECT_TRUE(slots->isPlayingAutoBet) << c.what;
        c.answer();
        Frames(2);
        EXPECT_FALSE(slots->isPlayingAutoBet) << c.what;
        EXPECT_FALSE(slots->IsSpinning()) << c.what;
        EXPECT_EQ(session->localPlayerChips, c.chips) << c.what;
        EXPECT_TRUE(Usable("SpinButton")) << c.what;
        EXPECT_TRUE(Usable("AutoSpinButton")) << c.what;
        PassToastGuard();
    }
    ASSERT_FALSE(dialogs.History().empty());
    EXPECT_EQ(dialogs.History().front().message, "You do not have enough chips for this bet.");
    EXPECT_EQ(TextOf("SlotsChipsText"), "20,00,000");
    // The failed request and the bad cards give one toast each, while the refusal shows a dialog
    // instead.
    EXPECT_EQ(toasts.ShownToasts().size(), 2u);
}

TEST_F(SlotsFixture, NoSpinTheBalanceCannotPay) {
    // The balance is below the smallest stake of 1,000,000, so the buttons are disabled, and a
    // direct SpinSlots call sends nothing either.
    OpenSlots(900000);
    EXPECT_FALSE(Usable("SpinButton"));
    EXPECT_FALSE(Usable("AutoSpinButton"));
    slots->SpinSlots();
    EXPECT_TRUE(RequestsTo("getSlots").empty());

    // Losses take the balance below the stake: the stake follows it down, then nothing is left to spin.
    OpenSlots(4000000);
    // Here the balance of 4,000,000 is lower than the table maximum, so Max stakes all of it.
    Tap("MaxButton");
    EXPECT_EQ(slots->betAmount, 4000000);
    Tap("SpinButton");
    Answer("getSlots", Spin("lose", "3000000", {"heart-two", "spade-nine", "club-five"}));
    RunReels();
    EXPECT_EQ(slots->betAmount, 3000000);
    EXPECT_TRUE(Usable("SpinButton"));
    Tap("SpinButton");
    // 900,000 is under the smallest stake, so lowering the stake no longer helps and both buttons
    // end up disabled.
    Answer("getSlots", Spin("lose", "900000", {"heart-two", "spade-nine", "club-five"}));
    RunReels();
    EXPECT_FALSE(Usable("SpinButton"));
    EXPECT_FALSE(Usable("AutoSpinButton"));
}

TEST_F(SlotsFixture, AutomaticSpinsRunUntilStoppedAndKeepTheCountLeft) {
    OpenSlots();
    // Seven taps down from the starting 10 leave three automatic spins.
    for (int i = 0; i < 7; ++i)
        Tap("SpinDecreaseButton");
    EXPECT_EQ(slots->numberOfSpins, 3);
    Tap("AutoSpinButton");
    std::int64_t chips = 50000000;
    for (int spin = 0; spin < 2; ++spin) {
        ASSERT_EQ(RequestsTo("getSlots").size(), static_cast<std::size_t>(spin + 1));
        EXPECT_EQ(TextOf("SpinButtonText"), "STOP");
        chips -= 1000000;
        Answer("getSlots", Spin("lose", std::to_string(chips), {"heart-two", "spade-nine", "club-five"}));
        if (spin == 1) Tap("SpinButton");  // stop: the running spin completes
        RunReels();
        // Waits out the pause between automatic spins. After the first pass this brings the second
        // request; after the second it shows that the stop holds and no third one follows. Two of
        // three spins are used, so the count ends at 1.
        engine.RunFor(2.1, 60);
    }
    EXPECT_EQ(RequestsTo("getSlots").size(), 2u);
    EXPECT_EQ(TextOf("SpinText"), "1");
    EXPECT_EQ(TextOf("SpinButtonText"), "SPIN");
    EXPECT_TRUE(Usable("AutoSpinButton"));
}

TEST_F(SlotsFixture, LeavingDuringASpinStillTakesTheServersBalance) {
    OpenSlots();
    Tap("SpinButton");
    // The scene is left with the request still open, so the answer below arrives in the lobby and
    // has to reach both the session and the lobby's chips text.
    Tap("SlotsBackButton");
    Frames(3);
    ASSERT_EQ(engine.Scenes().ActiveSceneName(), "MainMenuScene");
    Answer("getSlots", Spin("lose", "49000000", {"heart-two", "spade-nine", "club-five"}));
    EXPECT_EQ(session->localPlayerChips, 49000000);
    EXPECT_EQ(TextOf("ProfileChipsText"), "4,90,00,000");
}

}  // namespace
}  // namespace tp::test
