/*
 * Runs the table scene with autoplay switched on and checks what it sends, on virtual time instead
 * of real waiting. The fixture sets the number of games before the scene is opened; a test then
 * opens and seats a table, puts it in some state, lets time pass and reads the events recorded by
 * the peer. Game ends are handed straight to the autoplay as messages. A failed run shows in
 * failCode and failWhy, which the hook in the context fills.
 */
#include "table/TableTestKit.h"

#include "scenes/TableAutoplay.h"
#include "scenes/TableScene.h"

#include <algorithm>
#include <set>

namespace tp::test {
namespace {

// The shipped table with the autoplay on, on the virtual clock: what it presses, when, and how the run ends.
class TableSceneAutoplayTest : public TableFixture {
protected:
    TableSceneAutoplayTest() {
        context.autoplayGames = 2;
        // Records the failure in the fixture, so a test can go on and read the reported code; 0
        // means that nothing has failed yet.
        context.failApp = [this](int code, const std::string& why) {
            failCode = code;
            failWhy = why;
        };
    }
    void OpenWithAutoplay() {
        Open();
        autoplay = engine.FindObjectOfType<TableAutoplay>(true);
        ASSERT_NE(autoplay, nullptr);
        Seat("1", {{"P2", "2"}, {"P3", "3"}});
        // Opening and seating may send events of their own, so these are dropped and the recorded
        // names begin with the autoplay's.
        peer->ClearEmits();
    }
    bool Emitted(const std::string& name) const {
        const auto names = peer->EmitNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    TableAutoplay* autoplay = nullptr;
    int failCode = 0;
    std::string failWhy;
};

TEST_F(TableSceneAutoplayTest, ThinksBeforeItActsOnItsTurnAndActsOnce) {
    OpenWithAutoplay();
    table->MyTurn();
    Seconds(0.8);
    EXPECT_TRUE(peer->EmitNames().empty()) << "it acts only after looking at the table";
    // Together with the 0.8 seconds above, the first press must come between 0.8 and 1.8 seconds
    // into the turn.
    Seconds(1.0);
    const std::set<std::string> turnEvents{"view_cards", "play_chaal", "pack",
                                           "user_show",  "side_show",  "force_side_show"};
    ASSERT_FALSE(peer->EmitNames().empty());
    EXPECT_TRUE(turnEvents.count(peer->EmitNames().front())) << peer->EmitNames().front();
    // A stake waits for the server's answer under the busy covers: nothing more is pressed meanwhile.
    if (peer->EmitNames().front() != "view_cards") {
        const std::size_t sent = peer->EmitNames().size();
        Seconds(2.0);
        EXPECT_EQ(peer->EmitNames().size(), sent) << peer->EmitNames().back();
    }
}

TEST_F(TableSceneAutoplayTest, EveryTurnEndsInAStakeAPackOrAShow) {
    // Many turns with fresh random draws: each turn sends exactly one stake-ending action, after at most one look.
    const std::set<std::string> ending{"play_chaal", "pack", "user_show", "side_show", "force_side_show"};
    std::set<std::string> seen;
    OpenWithAutoplay();
    for (int turn = 0; turn < 30; ++turn) {
        peer->ClearEmits();
        // No server answers the last turn's press here, so its busy covers are taken off by hand
        // before the next turn.
        table->DisableLoadingButtons();
        table->MyTurn();
        Seconds(4.0);
        std::vector<std::string> names = peer->EmitNames();
        // Looks are removed so that the first name left is the action that ended the turn.
        names.erase(std::remove(names.begin(), names.end(), "view_cards"), names.end());
        ASSERT_GE(names.size(), 1u) << "turn " << turn;
        EXPECT_TRUE(ending.count(names.front())) << names.front();
        seen.insert(names.front());
        table->NotMyTurn();
        Seconds(0.5);
    }
    EXPECT_TRUE(seen.count("play_chaal"));
    EXPECT_GE(seen.size(), 2u) << "it does not always do the same";
}

TEST_F(TableSceneAutoplayTest, AnswersASideShowRequest) {
    OpenWithAutoplay();
    table->OpenSideShowPanel();
    Seconds(2.0);
    EXPECT_TRUE(Emitted("side_show_accept") || Emitted("side_show_decline"));
}

TEST_F(TableSceneAutoplayTest, PicksTheVariationWhenItDeals) {
    OpenWithAutoplay();
    table->OpenSelectVariationCanvas();
    Seconds(2.5);
    ASSERT_TRUE(Emitted("set_variations")) << autoplay->LastAction();
    const auto& body = peer->Emits().back().body;
    ASSERT_TRUE(body.has_value());
    // The body is sent encrypted, so it is decrypted before its var_type can be compared with the
    // scene's list.
    const std::string chosen = nlohmann::json::parse(Decrypt(*body)).value("var_type", "");
    EXPECT_NE(std::find(TableScene::VARIATIONS.begin(), TableScene::VARIATIONS.end(), chosen),
              TableScene::VARIATIONS.end())
        << chosen;
}

TEST_F(TableSceneAutoplayTest, LeavesAfterItsGamesAndTellsTheLobby) {
    OpenWithAutoplay();
    autoplay->OnMessage("game_finished");
    EXPECT_EQ(context.autoplayGames, 1);
    EXPECT_FALSE(autoplay->Leaving());
    autoplay->OnMessage("start_game");
    EXPECT_EQ(autoplay->GamesPlayed(), 1) << "only the end of a game counts";
    autoplay->OnMessage("game_finished");
    EXPECT_EQ(context.autoplayGames, 0) << "the lobby it returns to ends the run";
    EXPECT_TRUE(autoplay->Leaving());
    Seconds(5.0);
    EXPECT_TRUE(Emitted("leave_table"));
    EXPECT_EQ(failCode, 0);
}

TEST_F(TableSceneAutoplayTest, AGameThatDoesNotEndFailsTheRun) {
    OpenWithAutoplay();
    const auto wait = [this](double seconds) { engine.RunFor(seconds, 5); };  // coarse frames: only time matters
    wait(200.0);
    autoplay->OnMessage("game_finished");
    wait(200.0);
    EXPECT_EQ(failCode, 0) << "each game has its own time";
    // The second game has run 200 seconds when nothing may have failed yet, and 250 when it must
    // have. Had the time not started anew at game_finished, 400 seconds would already have counted
    // at the check above.
    wait(50.0);
    EXPECT_EQ(failCode, TableAutoplay::TIMEOUT_EXIT);
    EXPECT_NE(failWhy.find("game 2"), std::string::npos) << failWhy;
}

}  // namespace
}  // namespace tp::test
