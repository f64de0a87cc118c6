/*
 * Checks the table's view piece by piece, without the round logic that normally drives it. The
 * fixture opens the real scene and then disables the controller, so the tests call the view, the
 * selectors and the player cell themselves. Those calls start coroutines, timers and flights that
 * advance only with the engine, and the tests look at nodes, labels and recorded sounds after a
 * set time. The selectors, the message box and the ring are shared between these parts, so a timer
 * can change what an earlier call has set. The first test needs no scene and covers only the
 * records read from JSON.
 */
#include "andarbahar/AndarBaharFixture.h"

#include "andarbahar/ABCardCell.h"
#include "andarbahar/CARD.h"
#include "andarbahar/UserDetail.h"
#include "andarbahar/collectChip.h"
#include "core/SettingsKeys.h"
#include "platform/engine/Node.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTree.h"
#include "presentation/AudioManager.h"

namespace tp::test {
namespace {

using nlohmann::json;

// A card's name is a suit letter, a dash and the rank's number: heart and queen give L-12. An
// unknown suit becomes -1 and an unknown rank 0, so a star five reads -1-5 and an empty record
// -1-0.
TEST(ABRecordsTest, CardNamesAndPlayerRecords) {
    struct Case {
        const char* type;
        const char* rank;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{"heart", "queen", "L-12"},
                                           {"diamond", "ace", "S-1"},
                                           {"spade", "king", "K-13"},
                                           {"club", "ten", "F-10"},
                                           {"star", "five", "-1-5"},
                                           {"heart", "joker", "L-0"}}) {
        EXPECT_EQ(CARD(json{{"type", c.type}, {"rank", c.rank}}).card_Name, c.name) << c.type << " " << c.rank;
    }
    EXPECT_EQ(CARD(json::object()).card_Name, "-1-0");

    // Chips are whole 64-bit amounts: one chip above 2^53 is kept, as text or as a number.
    EXPECT_EQ(UserDetail(json{{"chips", "9007199254740993"}}).userchips, 9007199254740993);
    EXPECT_EQ(UserDetail(json{{"chips", 9007199254740993}}).userchips, 9007199254740993);
    // A number sent as text is still read, so si becomes 3, but chips that are no number become 0
    // instead of failing. The one name fills both uname and cname.
    const UserDetail player(json{{"_id", "P1"}, {"name", "Asha"}, {"si", "3"}, {"chips", "many"}});
    EXPECT_EQ(player.userID, "P1");
    EXPECT_EQ(player.uname, "Asha");
    EXPECT_EQ(player.cname, "Asha");
    EXPECT_EQ(player.si, 3);
    EXPECT_EQ(player.userchips, 0);
    EXPECT_EQ(UserDetail(json::object()).userID, "");
}

// The view's operations alone: the scene's controller is switched off so that nothing else drives the view.
class ABViewFixture : public AndarBaharFixture {
protected:
    void SetUp() override {
        OpenTable();
        // Disabling the controller right after the scene opens leaves the view in its opening
        // state, which the first scene test relies on.
        manager->SetEnabled(false);
        Frames(1);
    }
    Node* Ring() const { return engine.Find("ABPlayerTimerRing"); }
    bool RingShown() const { return Ring() != nullptr && Ring()->ActiveSelf(); }
    float RingFill() const { return Ring()->GetComponent<Image>()->FillAmount(); }
    std::string Message() const { return Shown("ABMessageBox") ? TextOf("ABWaitingText") : std::string("<hidden>"); }
    // Frames as the window has them: each one laid out for drawing.
    void RunDrawn(double seconds) {
        // The small margin keeps rounding in the repeated addition from adding one frame too many.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) {
            engine.Step(FRAME);
            UiTree::Walk(engine, {1280, 720}, [](const UiTree::Visit&) {});
        }
    }
    // Collects only the starts of the tick sound, so its size tells how often the tick was
    // started. The entries point at the recorded calls, so take a new list after more time has
    // run.
    std::vector<const ScriptedAudioService::Call*> Ticks() const {
        std::vector<const ScriptedAudioService::Call*> out;
        for (const auto& call : audio.Calls())
            if (call.kind == ScriptedAudioService::Call::Kind::Play && call.clip == TICK) out.push_back(&call);
        return out;
    }
};

TEST_F(ABViewFixture, OpensWaitingWithTheSelectorsOff) {
    EXPECT_EQ(Message(), "Waiting for next round..");
    EXPECT_FALSE(options->_options->interactable);
    EXPECT_FALSE(RingShown());
    EXPECT_EQ(TextOf("ABPlayerChipsText"), "50,00,000");
    EXPECT_TRUE(cell->isLocalUser());
}

TEST_F(ABViewFixture, SelectorsStopAtTheEndsOfTheirList) {
    // Resetting the choices does not unlock them; only SetUserOptions(true) does.
    options->ResetOptions();
    EXPECT_FALSE(options->_options->interactable);
    view->SetUserOptions(true);
    EXPECT_TRUE(options->_options->interactable);
    EXPECT_EQ(TextOf("AndarStakeText"), "10");
    EXPECT_FALSE(Usable("AndarMinusButton"));
    // The minus button is disabled at the first entry and cannot be tapped, so the handler is
    // called directly to show that it holds the limit by itself. The same goes for plus at the
    // last entry.
    options->OnAndarBtnClick("minus");
    EXPECT_EQ(options->AndarIndex(), 0);
    // Five steps lead from index 0, worth 10, to index 5, worth 100, which is the end of the list.
    for (int i = 0; i < 5; ++i)
        Tap("AndarPlusButton");
    EXPECT_EQ(options->AndarIndex(), 5);
    EXPECT_EQ(options->AndarAmount(), 100);
    EXPECT_FALSE(Usable("AndarPlusButton"));
    options->OnAndarBtnClick("plus");
    EXPECT_EQ(options->AndarIndex(), 5);
    EXPECT_EQ(TextOf("AndarStakeText"), "100");
    // The other side keeps its own place.
    EXPECT_EQ(options->BaharAmount(), 10);
    Tap("BaharPlusButton");
    EXPECT_EQ(TextOf("BaharStakeText"), "20");
    EXPECT_TRUE(Usable("BaharMinusButton"));
    // A name the handler does not know leaves the stake as it was.
    options->OnOptionBtnClick("anything");
    EXPECT_EQ(options->BaharAmount(), 20);
}

TEST_F(ABViewFixture, TurnTimerRunsTheTimeLeftHeldToAFullTurn) {
    struct Case {
        double time;
        double runs;    // seconds it still runs after
        double endsBy;  // seconds by which it has timed out
    };
    // A full turn is 30 seconds. A request for 45 is held to 30, and zero or a negative time runs
    // out at once. In those cases runs is -1, which skips the checks on a running timer.
    for (const Case& c :
         std::vector<Case>{{30, 29.8, 30.2}, {10, 9.8, 10.2}, {45, 29.8, 30.2}, {0, -1, 0.1}, {-5, -1, 0.1}}) {
        // Set again for each case, because a timer started off turn ends without the time-out
        // message.
        cell->isTurn = true;
        cell->startTimer(c.time);
        Frames(1);
        const double started = 1.0 / 60.0;
        if (c.runs > 0) {
            // The ring shows the part of the turn already used: 10 seconds left of 30 gives (30 -
            // 10) / 30, about 0.667. One frame moves it by less than 0.001, so the tolerance
            // covers the frame just run.
            EXPECT_NEAR(RingFill(), (30.0 - std::min(c.time, 30.0)) / 30.0, 0.002) << c.time;
            // The frame already stepped is taken off, so the check falls at exactly c.runs after
            // the start.
            Run(c.runs - started);
            EXPECT_TRUE(cell->IsTimerRunning()) << c.time;
            EXPECT_TRUE(RingShown()) << c.time;
            Run(c.endsBy - c.runs);
        } else {
            Run(c.endsBy);
        }
        EXPECT_FALSE(cell->IsTimerRunning()) << c.time;
        EXPECT_FALSE(RingShown()) << c.time;
        EXPECT_EQ(Message(), "Time out!") << c.time;
        Run(1.05);
        EXPECT_EQ(Message(), "<hidden>") << c.time;
    }
}

TEST_F(ABViewFixture, ATimerOffTurnOrUnderTheWinnersGlowEndsQuietlyAndHidesItsRing) {
    // Clears the opening "Waiting" message first, so a hidden box at the end proves that the timer
    // wrote nothing.
    view->GameLbl("", false, 0);
    cell->isTurn = false;
    view->SetUserOptions(true);
    cell->startTimer(20);
    Frames(1);
    EXPECT_FALSE(cell->IsTimerRunning());
    EXPECT_FALSE(RingShown());
    // The selectors were switched on above, so it is the off-turn timer that locks them again.
    EXPECT_FALSE(options->_options->interactable);
    EXPECT_EQ(Message(), "<hidden>");

    cell->isTurn = true;
    // It is the player's turn here, so the glow alone is what ends the timer. The glow goes out by
    // itself within 3.1 seconds.
    cell->EnableWinnerGlow();
    cell->startTimer(20);
    Frames(1);
    EXPECT_FALSE(RingShown());
    EXPECT_EQ(Message(), "<hidden>");
    Run(3.1);
    EXPECT_FALSE(Shown("ABPlayerWinGlow"));
}

TEST_F(ABViewFixture, EveryTurnOfTheLocalPlayerTicksAgainAndQuickensLate) {
    cell->isTurn = true;
    cell->startTimer(30);
    Run(5);
    cell->stopTimer();
    EXPECT_FALSE(audio.IsSounding(TICK));
    cell->startTimer(30);
    // 70 % of 30 seconds is 21, so 22 is just past it. The three starts are one for the first
    // turn, one for the second, and a restart at double pitch when the second turn runs late.
    Run(22);  // past 70 % of the turn
    ASSERT_EQ(Ticks().size(), 3u);
    EXPECT_FLOAT_EQ(Ticks()[0]->pitch, 0.3f);
    EXPECT_FLOAT_EQ(Ticks()[1]->pitch, 0.3f);
    EXPECT_FLOAT_EQ(Ticks()[2]->pitch, 0.6f);
    EXPECT_TRUE(Ticks()[2]->loop);
    EXPECT_TRUE(audio.IsSounding(TICK));
    cell->stopTimer();
    EXPECT_FALSE(audio.IsSounding(TICK));

    // Another player's record, or one without an id, is not the local player: no tick, and no quickening.
    for (const char* id : {"P2", ""}) {
        cell->Init(json{{"_id", id}, {"chips", "10"}});
        EXPECT_FALSE(cell->isLocalUser()) << id;
        cell->startTimer(30);
        Run(22);
        cell->stopTimer();
    }
    EXPECT_EQ(Ticks().size(), 3u);
    cell->Init(json{{"_id", "P1"}});
    EXPECT_TRUE(cell->isLocalUser());

    // Nor with the player's sound switched off.
    settings->SetInt(SettingsKeys::SOUND, AudioManager::OFF);
    cell->startTimer(30);
    Run(1);
    cell->stopTimer();
    EXPECT_EQ(Ticks().size(), 3u);
}

TEST_F(ABViewFixture, DealsEveryCardItIsGivenWhereverTheJokersRankFalls) {
    json none = json::array();
    // An empty list deals nothing and must not leave a card behind.
    engine.StartCoroutine(view->DealCard(none, 0, 0));
    Run(0.6);
    EXPECT_TRUE(view->DealtCards().empty());

    // The joker, an Andar queen that matches it, and a Bahar card after it: all three are shown.
    const std::vector<std::pair<json, int>> deal{{json::array({Card("heart", "queen")}), 0},
                                                 {json::array({Card("club", "two"), Card("spade", "queen")}), 1},
                                                 {json::array({Card("diamond", "nine")}), 2}};
    // The place picks the target on the table. The second list holds two cards but adds only its
    // last one, the spade queen, so three calls give three cards and not four.
    for (const auto& [cards, place] : deal) {
        engine.StartCoroutine(view->DealCard(cards, 0.1f, place));
        Run(0.7);
    }
    EXPECT_TRUE(view->IsAndarCard());
    // The joker stays the first card dealt: heart and queen give L-12, whatever comes after it.
    EXPECT_EQ(view->JokerCard().card_Name, "L-12");
    const auto dealt = view->DealtCards();
    ASSERT_EQ(dealt.size(), 3u);
    const char* faces[] = {"heart-queen", "spade-queen", "diamond-nine"};
    for (std::size_t k = 0; k < dealt.size(); ++k) {
        EXPECT_EQ(dealt[k]->card_Img->sprite, faces[k]);
        const Vec3 at = dealt[k]->GetNode().WorldPosition();
        const Vec3 place = view->gameCardRefs[k].Get()->WorldPosition();
        EXPECT_NEAR(at.x, place.x, 0.01f) << k;
        EXPECT_NEAR(at.y, place.y, 0.01f) << k;
        EXPECT_FLOAT_EQ(dealt[k]->GetNode().LocalScale().x, 1.0f);
    }

    view->indicateWinCard(ABPlayUI::BAHAR);
    EXPECT_TRUE(Shown("BaharGlow"));
    EXPECT_FALSE(Shown("AndarGlow"));
    view->clearBetAndReset();
    // The frame lets the cleared cards leave the scene before they are counted.
    Frames(1);
    EXPECT_TRUE(view->DealtCards().empty());
    EXPECT_FALSE(Shown("BaharGlow"));
}

TEST_F(ABViewFixture, ChipTokensFlyAndAreGoneOnArrival) {
    // Tokens in flight are active children of the player's cell. One already marked for
    // destruction can still hang in the tree, so it is left out.
    auto flying = [this] {
        std::vector<Node*> out;
        for (std::size_t k = 0; k < cell->GetNode().ChildCount(); ++k) {
            Node* child = cell->GetNode().Child(k);
            if (child->GetComponent<collectChip>() != nullptr && child->ActiveSelf() && !child->IsDestroyRequested())
                out.push_back(child);
        }
        return out;
    };
    auto tokens = [&] { return static_cast<int>(flying().size()); };
    // Where the window draws a node's centre.
    auto drawnAt = [](const Node& node) { return UiTree::ToScreen(node, {1280, 720}).Apply({0, 0}); };
    // Compares positions on the screen, not in the tree, because token and target sit under
    // different parents. Three pixels allow for the last bit of the flight.
    auto near = [&](const Node& a, const Node& b) {
        const Vec2 p = drawnAt(a), q = drawnAt(b);
        return std::abs(p.x - q.x) < 3 && std::abs(p.y - q.y) < 3;
    };

    // A token lands where it was sent, on the cell's frame as on the table's.
    view->CollectChip(2500, 0.5f, ABPlayUI::BAHAR, false);
    // The flight takes 0.5 seconds and the token vanishes on arrival, so its landing place can be
    // read only just before. The winning token below is caught the same way at 1.99 of its 2
    // seconds.
    RunDrawn(0.49);
    ASSERT_EQ(tokens(), 1);
    EXPECT_TRUE(near(*flying()[0], *engine.Find("BaharTotal")));
    RunDrawn(0.1);
    view->WonChip(1900, ABPlayUI::ANDAR);
    RunDrawn(1.99);
    ASSERT_EQ(tokens(), 1);
    EXPECT_TRUE(near(*flying()[0], *engine.Find("ABPlayerChipsText")));
    RunDrawn(0.1);
    ASSERT_EQ(tokens(), 0);

    // Amounts are accepted as text or as numbers. Large ones are shortened, so 1,500,000 reads
    // 1.5M, while 2,500 is written out.
    view->updateTableAmount(json{{"andarAmount", "1500000"}, {"baharAmount", 2500}});
    EXPECT_EQ(TextOf("AndarTotalText"), "1.5M");
    EXPECT_EQ(TextOf("BaharTotalText"), "2,500");
    view->CollectChip(2500, 0.5f, ABPlayUI::BAHAR, false);
    view->CollectChip(700, 1.0f, ABPlayUI::ANDAR, true);
    view->WonChip(1900, ABPlayUI::ANDAR);
    Frames(1);
    EXPECT_EQ(tokens(), 3);
    // The three flights last 0.5, 1 and 2 seconds. The checks at about 0.6, 1.1 and 2.1 seconds
    // therefore find one token fewer each time.
    Run(0.6);
    EXPECT_EQ(tokens(), 2);
    Run(0.5);
    EXPECT_EQ(tokens(), 1);
    Run(1.0);
    EXPECT_EQ(tokens(), 0);
    // Marking the winner also sets both totals back to 0.
    view->indicateWinCard(ABPlayUI::ANDAR);
    EXPECT_EQ(TextOf("AndarTotalText"), "0");
    EXPECT_EQ(TextOf("BaharTotalText"), "0");
}

}  // namespace
}  // namespace tp::test
