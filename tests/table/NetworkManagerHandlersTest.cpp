/*
 * Drives the table's message handlers with made-up server messages and checks what the player
 * would see and what goes back to the server. A test opens the table, seats players, hands in
 * messages with Deliver and lets time pass with Frames or Seconds; it then reads the widgets, the
 * seat views, the fields of net and session, and the emits recorded by peer. Messages carry server
 * seats, while SeatView and PanelShown take screen seats, turned so that the local player sits at
 * screen seat 2. Tests that open the table once per case load the main menu scene in between, so
 * no case inherits the table of the one before.
 */
#include "table/TableTestKit.h"

#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "platform/services/AssetBundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tp::test {
namespace {

using json = nlohmann::json;

// A missing label yields a text that no test expects, so the comparison fails with a readable
// value instead of a null access.
std::string TextOf(const Text* t) {
    return t != nullptr ? t->GetText() : "<no label>";
}
// A null control and a control without a Text below it both end as "<no label>".
std::string LabelOf(const Component* control) {
    const Text* t = control != nullptr ? control->GetNode().GetComponentInChildren<Text>(true) : nullptr;
    return TextOf(t);
}
bool ControlShown(const Component* control) {
    return control != nullptr && control->GetNode().ActiveSelf();
}

// ---------------------------------------------------------------------------------------------- seating

class SeatingTest : public TableFixture {};

// With the local player at server seat L, server seat s appears at screen seat (s - L + 2) mod 5.
// Here L is 0, so server seat 4 gives 6 mod 5 = 1 and the local seat gives 2. The tests that put
// the local player at server seat 2 therefore have equal server and screen numbers.
TEST_F(SeatingTest, PlayersSitInTheirRotatedSeatsWithTheLocalPlayerInSeatTwo) {
    Open();
    Seat("0", {{"P3", "3"}, {"P4", "4"}, {"P2", "1"}});
    EXPECT_EQ(session->localPlayerPosition, 0);
    EXPECT_EQ(session->tempLocalPlayerPosition, 1);
    // Server 3, 4, 0, 1 -> screen 0, 1, 2, 3; screen 4 (server 2) stays empty.
    const std::vector<std::pair<std::size_t, std::string>> expected = {{0, "P3"}, {1, "P4"}, {2, "P1"}, {3, "P2"}};
    for (const auto& [seat, id] : expected) {
        EXPECT_TRUE(PanelShown(seat)) << seat;
        EXPECT_EQ(SeatView(seat)->playerID, id) << seat;
        EXPECT_EQ(net->players->_players[seat].playerID, id) << seat;
    }
    EXPECT_FALSE(PanelShown(4));
    EXPECT_TRUE(SeatView(2)->isLocalPlayer);
    EXPECT_FALSE(SeatView(0)->isLocalPlayer);

    // Another player leaves: only that seat empties.
    Deliver(Message("leave_table", json::array({Player("P4", "4")})));
    // P4 sat at server seat 4, which is screen seat 1. The scene check below matters because the
    // same message type must not take the local player away from the table when somebody else
    // leaves.
    EXPECT_FALSE(PanelShown(1));
    EXPECT_TRUE(PanelShown(0));
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "TableScene");
}

// Both messages carry the same isActive value, so the number of entries makes the difference: one
// player gives the waiting text, two give the starting text.
TEST_F(SeatingTest, WaitingTextFollowsTheNumberOfSeatedPlayers) {
    Open();
    const json waiting = {{"isActive", "false"}};
    Deliver(Message("new_players_connected", json::array({Player("P1", "2", waiting)})));
    EXPECT_EQ(TextOf(table->messageText), "Waiting for other players...");
    Frames(1);
    Deliver(Message("new_players_connected", json::array({Player("P1", "2", waiting), Player("P2", "3", waiting)})));
    EXPECT_EQ(TextOf(table->messageText), "Game starting shortly...");
}

// The last argument marks the answer as an error. The handler must hide the overlay before it
// gives up on the message, or a refused player would stay behind it; the entry itself must not be
// seated, so screen seat 2 remains hidden.
TEST_F(SeatingTest, TheOverlayGoesEvenWhenTheAnswerIsARefusal) {
    Open();
    overlay.shown = true;
    Deliver(Message("new_players_connected", json::array({Player("P1", "2")}), "error"));
    EXPECT_FALSE(overlay.shown);
    EXPECT_FALSE(PanelShown(2));
}

// Rebuilds a round in progress from one seating message. The local player sits at server seat 2
// and the other at 3, so the screen seats are 2 and 3 as well. Numbers arrive as strings, so "7.5"
// has to become the running timer's 7.5.
TEST_F(SeatingTest, AReturningPlayerGetsBackTurnTimerCardsAndBlindAmount) {
    Open();
    // Blind: the server names no cards yet.
    const json me = {{"turn", "1"}, {"timer", "7.5"}, {"amount", "200"}, {"preAmount", "100"}, {"blind", "2"}};
    const json other = {{"isBlind", "true"}, {"blind", "1"}, {"amount", "100"}, {"preAmount", "100"}};
    Deliver(Message("new_players_connected", json::array({Player("P1", "2", me), Player("P2", "3", other)})));
    PlayerElements* local = SeatView(2);
    EXPECT_FLOAT_EQ(local->timer, 7.5f);
    EXPECT_TRUE(local->isTimerRunning);
    EXPECT_TRUE(Shown(local->cardsGO));
    EXPECT_TRUE(local->viewCardButton->GetNode().ActiveSelf()) << "a blind local player may look";
    EXPECT_TRUE(Shown(local->turnAmountGo)) << "two blind stakes: the previous one is shown";
    // The label shows preAmount (100), not the current amount (200).
    EXPECT_EQ(TextOf(local->turnAmountText), "100");
    EXPECT_FALSE(Shown(SeatView(3)->turnAmountGo)) << "one blind stake: none shown";
    EXPECT_FALSE(net->isNotDelay);
}

// In the entries sideShow "1" marks the player who asks and "2" the one who is asked, here the
// local player. The slider takes its maximum from ssmaxTimer (10) and its position from sstimer
// (4), so it resumes partway instead of starting again.
TEST_F(SeatingTest, APendingSideShowIsRestoredForBothParties) {
    Open();
    const json asker = {{"isBlind", "false"}, {"sideShow", "1"}, {"name", "Asha"}, {"tempname", "-1"}};
    const json me = {{"isBlind", "false"}, {"sideShow", "2"}, {"sstimer", "4"}, {"ssmaxTimer", "10"}};
    Deliver(Message("new_players_connected", json::array({Player("P1", "2", me), Player("P2", "3", asker)})));
    EXPECT_TRUE(table->isSideShowSliderOn);
    EXPECT_FLOAT_EQ(table->sideShowSlider->MaxValue(), 10.0f);
    EXPECT_FLOAT_EQ(table->sideShowSlider->Value(), 4.0f);
    // A prefix test: rfind from position 0 gives 0 only when the text begins with the constant.
    EXPECT_EQ(TextOf(table->acceptSideShowText).rfind(NetworkManager::ACCEPT_SIDE_SHOW, 0), 0u);
    EXPECT_TRUE(net->IsSideEffectRunning());
}

// ---------------------------------------------------------------------------------------------- round flow

class RoundTest : public TableFixture {
protected:
    // The local player takes server seat 2, so screen and server seats agree. Emits made while
    // seating are dropped, so the lists compared later hold only what the tested step sent.
    void ThreeAtTheTable() {
        Open();
        Seat("2", {{"P2", "3"}, {"P3", "4"}});
        peer->ClearEmits();
    }
    // The amount is what the turn costs and chips is what the player holds: 100 against 5000 is
    // affordable, 900 against 50 is not. The extra frame lets work started by the turn run before
    // the checks.
    void LocalTurn(const std::string& amount, const std::string& chips) {
        Deliver(Message("user_turn", json::array({Player("P1", "2", {{"amount", amount}, {"chips", chips}})})));
        Frames(1);
    }
};

TEST_F(RoundTest, StartGameDealsAndOffersTheLocalPlayerALookAfterTwoSeconds) {
    ThreeAtTheTable();
    json entries = json::array();
    for (const auto& [id, pos] :
         std::vector<std::pair<std::string, std::string>>{{"P1", "2"}, {"P2", "3"}, {"P3", "4"}}) {
        entries.push_back(Player(id, pos, {{"amount", "100"}, {"totalAmount", "300"}}));
    }
    // Set to true first, so that the false expected below can only come from the start_game
    // handler.
    net->isNotDelay = true;
    Deliver(Message("start_game", entries));
    EXPECT_TRUE(table->isGamePlaying);
    EXPECT_FALSE(net->isNotDelay);
    Node& look = SeatView(2)->viewCardButton->GetNode();
    EXPECT_TRUE(look.ActiveSelf());
    // The button is active at once but scaled to zero, so it can't be seen yet. After 2.6 seconds,
    // past the two-second wait, it must have reached full size.
    EXPECT_FLOAT_EQ(look.LocalScale().x, 0.0f);
    Seconds(2.6);
    EXPECT_FLOAT_EQ(look.LocalScale().x, 1.0f);
}

// Packing costs nothing, so it goes out whatever the balance; chaal and show need chips that cover
// the amount. A toggle that acts switches itself off, while one that can't be afforded sends
// nothing and stays armed.
TEST_F(RoundTest, ArmedTogglesActOnTheLocalTurnWhenAffordable) {
    struct Case {
        const char* toggle;
        std::string amount;
        std::string chips;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"pack", "100", "5000", {"pack"}},        {"pack", "900", "50", {"pack"}},
        {"chaal", "100", "5000", {"play_chaal"}}, {"chaal", "900", "50", {}},
        {"show", "100", "5000", {"user_show"}},   {"show", "900", "50", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toggle) + " " + c.amount + "/" + c.chips);
        ThreeAtTheTable();
        Toggle* toggle = std::string(c.toggle) == "pack"    ? table->packButtonToggle
                         : std::string(c.toggle) == "chaal" ? table->chaalButtonToggle
                                                            : table->showButtonToggle;
        // Armed before the turn arrives, since the turn message is what triggers the action.
        toggle->SetIsOn(true);
        LocalTurn(c.amount, c.chips);
        EXPECT_EQ(peer->EmitNames(), c.sent);
        // An empty list of expected emits also means that the toggle is still on.
        EXPECT_EQ(toggle->IsOn(), c.sent.empty());
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

TEST_F(RoundTest, ShowOrSideShowIsDecidedByThePlayersStillIn) {
    ThreeAtTheTable();
    // Three seated, one packed: a show between the two still in.
    Deliver(Message("active_users_on_table",
                    json::array({Player("P1", "2", {{"isBlind", "false"}}), Player("P2", "3", {{"isBlind", "false"}}),
                                 Player("P3", "4", {{"isActive", "false"}})})));
    LocalTurn("100", "5000");
    // Three players are seated but P3 is inactive, which leaves two in. Counting seats instead of
    // active players would choose a side show here.
    net->User_Show();
    EXPECT_EQ(peer->EmitNames(), std::vector<std::string>{"user_show"});
}

// The button goes as soon as the request is sent, without waiting for the answer. An error answer
// must bring it back, or the player could not ask again.
TEST_F(RoundTest, ViewCardsSendsAndHidesTheLookButton) {
    ThreeAtTheTable();
    SeatView(2)->viewCardButton->GetNode().SetActive(true);
    net->View_Cards();
    EXPECT_EQ(peer->EmitNames(), std::vector<std::string>{"view_cards"});
    EXPECT_FALSE(SeatView(2)->viewCardButton->GetNode().ActiveSelf());
    // Refused: the cards are still hidden, so the player may look again.
    Deliver(Message("view_cards", json::array(), "error"));
    EXPECT_TRUE(SeatView(2)->viewCardButton->GetNode().ActiveSelf());
}

// Both entries name the whole pot of 1001, and each winner's label shows 1001 / 2 = 500 with the
// odd chip dropped.
TEST_F(RoundTest, TwoWinnersEachSeeHalfThePot) {
    ThreeAtTheTable();
    Deliver(Message("user_winner", json::array({Player("P1", "2", {{"totalAmount", "1001"}, {"chips", "5500"}}),
                                                Player("P2", "3", {{"totalAmount", "1001"}, {"chips", "5500"}})})));
    std::vector<std::string> shares;
    const Node* source = table->tableTotalAmountGO.Get();
    ASSERT_NE(source, nullptr);
    // The share labels are copies placed beside the pot label under the same name, so they are
    // found among its siblings, leaving out the pot label itself.
    for (std::size_t i = 0; i < source->Parent()->ChildCount(); ++i) {
        const Node* child = source->Parent()->Child(i);
        if (child != source && child->Name() == source->Name()) {
            shares.push_back(child->GetComponentInChildren<Text>(true)->GetText());
        }
    }
    EXPECT_EQ(shares, (std::vector<std::string>{"500", "500"}));
    Seconds(3.5);
    EXPECT_EQ(TextOf(SeatView(2)->chipsText), "5.5K") << "the count-up reaches the new balance";
}

// The number of entries in game_finished picks the text: one asks the player to wait for the next
// game, two announce that it starts shortly. In both cases the message ends the packed state that
// the pack message set.
TEST_F(RoundTest, AfterPackingTheLastTextOfGameFinishedWins) {
    for (int entries : {1, 2}) {
        SCOPED_TRACE(entries);
        ThreeAtTheTable();
        Deliver(Message("pack", json::array({Player("P1", "2")})));
        EXPECT_TRUE(net->isPack);
        json finished = json::array({Player("P1", "2")});
        if (entries == 2) finished.push_back(Player("P2", "3"));
        Frames(1);
        Deliver(Message("game_finished", finished));
        EXPECT_EQ(TextOf(table->messageText),
                  entries == 1 ? "Wait until the next game starts..." : "Next Game Starts Shortly...");
        EXPECT_FALSE(net->isPack);
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

// ---------------------------------------------------------------------------------------------- side shows

class SideShowTest : public TableFixture {
protected:
    // The argument is the local player's server seat; the others always take 1, 3 and 4, so the
    // argument must be 0 or 2 to avoid a clash.
    void AtTable(const std::string& local) {
        Open();
        Seat(local, {{"P2", "1"}, {"P3", "3"}, {"P4", "4"}});
        peer->ClearEmits();
    }
};

// The offer follows the server's rule: seen, and the previous seat still in (counting down, wrapping) seen too.
TEST_F(SideShowTest, TheOfferRuleMatchesTheServers) {
    struct Case {
        std::string name;
        std::string local;
        std::vector<json> entries;
        std::string showLabel;  // empty: hidden
        bool force;
    };
    // Turns readable flags into the message's strings; seen is the reverse of isBlind.
    auto P = [](const std::string& id, const std::string& pos, bool seen, bool in = true) {
        return Player(id, pos, {{"isBlind", seen ? "false" : "true"}, {"isActive", in ? "true" : "false"}});
    };
    // Some entries give a player another seat than AtTable did, such as P3 at 0 instead of 3. The
    // expected results follow the seats in the message.
    const std::vector<Case> cases = {
        {"two in: a show", "2", {P("P1", "2", false), P("P2", "1", false), P("P3", "3", false, false)}, "Show", false},
        {"previous seen", "2", {P("P1", "2", true), P("P2", "1", true), P("P3", "3", false)}, "S.Show", true},
        {"previous blind", "2", {P("P1", "2", true), P("P2", "1", false), P("P3", "3", true)}, "", false},
        {"local blind", "2", {P("P1", "2", false), P("P2", "1", true), P("P3", "3", true)}, "", false},
        {"packed previous skipped",
         "2",
         {P("P1", "2", true), P("P2", "1", false, false), P("P3", "0", true), P("P4", "3", false)},
         "S.Show",
         true},
        {"wraps below seat 0", "0", {P("P1", "0", true), P("P2", "4", true), P("P3", "1", false)}, "S.Show", true},
        {"wraps, last seat blind", "0", {P("P1", "0", true), P("P2", "4", false), P("P3", "1", true)}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtTable(c.local);
        json entries = json::array();
        for (const auto& e : c.entries)
            entries.push_back(e);
        Deliver(Message("active_users_on_table", entries));
        // Packed players are counted here too: the first case expects 3 although only two are
        // still in.
        EXPECT_EQ(net->activeUsers, static_cast<int>(c.entries.size()));
        EXPECT_EQ(ControlShown(table->showButton), !c.showLabel.empty());
        if (!c.showLabel.empty()) {
            EXPECT_EQ(LabelOf(table->showButton), c.showLabel);
        }
        // The force button accompanies a side show only; a plain show leaves it hidden.
        EXPECT_EQ(ControlShown(table->forcesideshowButton), c.force);
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

// With two in, no side show is possible. No request goes out, so the loading cover and the wait
// for an answer must not start either: no answer would come to end them.
TEST_F(SideShowTest, ForceSideShowWithTwoInSendsNothingAndCoversNothing) {
    AtTable("2");
    Deliver(Message("active_users_on_table", json::array({Player("P1", "2", {{"isBlind", "false"}}),
                                                          Player("P2", "1", {{"isBlind", "false"}})})));
    net->Force_Side_show();
    EXPECT_TRUE(peer->Emits().empty());
    EXPECT_FALSE(Shown(table->loadingForceButton));
    EXPECT_FALSE(net->IsAwaitingAnswer());
}

TEST_F(SideShowTest, AskedLocalPlayerGetsThePanelAndTokensFlyUntilTheTurnMoves) {
    AtTable("2");
    const json asker = {
        {"name", "Asha"}, {"tempname", "-1"}, {"facebook", "1"}, {"amount", "200"}, {"totalAmount", "900"}};
    // The asker comes first in the array and the player who is asked second.
    Deliver(Message("side_show", json::array({Player("P2", "1", asker), Player("P1", "2")})));
    EXPECT_TRUE(table->isSideShowSliderOn);
    EXPECT_EQ(TextOf(table->acceptSideShowText), std::string(NetworkManager::ACCEPT_SIDE_SHOW) + "Asha");
    EXPECT_TRUE(net->IsSideEffectRunning());
    Seconds(0.5);
    EXPECT_GE(engine.FindAllWithTag("SideShowTag").size(), 2u) << "tokens in flight";

    // Accepting sends the answer but does not end the effect; the next turn message, here for P3,
    // does that.
    net->Side_Show_Accept();
    EXPECT_EQ(peer->EmitNames(), std::vector<std::string>{"side_show_accept"});
    Seconds(2);
    Deliver(Message("user_turn", json::array({Player("P3", "3", {{"amount", "200"}, {"chips", "5000"}})})));
    EXPECT_FALSE(net->IsSideEffectRunning());
    // The effect's flag falls at once, but the token nodes get two frames to disappear.
    Frames(2);
    EXPECT_EQ(engine.FindAllWithTag("SideShowTag").size(), 0u) << "tokens in flight go when the parties are cleared";
}

// The flag is set by hand, without a side_show message before it, so the test shows that the error
// path of the accept handler clears it.
TEST_F(SideShowTest, AFailedAcceptStillTurnsTheSliderOff) {
    AtTable("2");
    table->isSideShowSliderOn = true;
    Deliver(Message("side_show_accept", json::array({Player("P2", "1"), Player("P1", "2")}), "error"));
    EXPECT_FALSE(table->isSideShowSliderOn);
}

// The direction depends on the seats: from 3 to 1 the effect turns by -1080 degrees, three full
// turns, and is mirrored on x; from 1 to 3 both signs are positive.
TEST_F(SideShowTest, ForceEffectSpinsTowardTheForcedSeat) {
    struct Case {
        std::string forcing;  // server positions with the local player at 2 (screen = server)
        std::string forced;
        float rotation;
        float mirror;
    };
    for (const Case& c : {Case{"3", "1", -1080.0f, -1.0f}, Case{"1", "3", 1080.0f, 1.0f}}) {
        SCOPED_TRACE(c.forcing + "->" + c.forced);
        AtTable("2");
        // AtTable puts P3 at seat 3 and P2 at seat 1, so the ids have to follow the positions.
        const std::string forcingId = c.forcing == "3" ? "P3" : "P2";
        const std::string forcedId = c.forced == "3" ? "P3" : "P2";
        Deliver(Message("force_side_show",
                        json::array({Player(forcingId, c.forcing, {{"amount", "200"}, {"totalAmount", "900"}}),
                                     Player(forcedId, c.forced)})));
        EXPECT_FLOAT_EQ(net->fSSRotation, c.rotation);
        EXPECT_FLOAT_EQ(net->forcesideshowEffect.Get()->LocalScale().x, c.mirror);
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

// ---------------------------------------------------------------------------------------------- table info

class TableInfoTest : public TableFixture {};

// Each row ties one table entry to the controls it leaves visible. The live button belongs to type
// "OLC", and the switch button is missing for the private row. A "nolimit" entry that still names
// a chaalAmountLimit shows that number instead of "No Limit". An empty private_table_code counts
// as no code, so the code panel stays hidden.
TEST_F(TableInfoTest, TheTableTypeSetsTheButtonsAndLimits) {
    struct Case {
        json entry;
        bool live;
        bool switchShown;
        std::string maxChaal;
        std::string storedBoot;  // "PreviousBootAmount" afterwards
    };
    const std::vector<Case> cases = {
        {{{"type", "limit"}, {"bootedAmountChips", "100"}, {"chaalAmountLimit", "12800"}}, false, true, "12,800", ""},
        {{{"type", "nolimit"}, {"bootedAmountChips", "100"}}, false, true, "No Limit", ""},
        {{{"type", "nolimit"}, {"bootedAmountChips", "100"}, {"chaalAmountLimit", "6400"}}, false, true, "6,400", ""},
        {{{"type", "OLC"}, {"bootedAmountChips", "1000"}}, true, true, "", ""},
        {{{"type", "private"}, {"bootedAmountChips", "500"}, {"private_table_code", ""}}, false, false, "", "500"},
        {{{"type", "limit"}, {"bootedAmountChips", "700"}, {"private_table_code", "AB12CD"}}, false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        // Settings are not renewed by opening the table again. Without this reset the "500" stored
        // by the private row would still be there in the next row, which expects an empty value.
        settings->SetString(SettingsKeys::PREVIOUS_BOOT_AMOUNT, "");
        Open();
        table->maxChaalText->SetText("");
        Deliver(Message("get_table_info", json::array({c.entry})));
        EXPECT_EQ(net->liveButton->GetNode().ActiveSelf(), c.live);
        EXPECT_EQ(table->switchButton->GetNode().ActiveSelf(), c.switchShown);
        // An empty expectation means that the limit text is not checked for this row.
        if (!c.maxChaal.empty()) {
            EXPECT_EQ(TextOf(table->maxChaalText), c.maxChaal);
        }
        EXPECT_EQ(settings->GetString(SettingsKeys::PREVIOUS_BOOT_AMOUNT), c.storedBoot);
        EXPECT_EQ(Shown(table->privateTableCodeGO),
                  c.entry.contains("private_table_code") && !c.entry["private_table_code"].get<std::string>().empty());
        EXPECT_EQ(net->googleAnalyticsString.rfind(
                      "C Table : " + c.entry["type"].get<std::string>() + " - Boot Amount : ", 0),
                  0u);
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

// The first part shows that a message without var_type leaves the last caption alone. The second
// sets the language to 1 and checks that the font is chosen per caption: "muflis" gets the Hindi
// font, while "AK47" goes back to the English one on the same label.
TEST_F(TableInfoTest, VariationCaptionsAndTheHindiFontRule) {
    Open();
    Deliver(Message("get_table_info", json::array({{{"type", "variation_limit"}, {"var_type", "LowJoker"}}})));
    EXPECT_EQ(TextOf(table->variationTableCodeText), "Lowest Joker");
    Frames(1);
    Deliver(Message("get_table_info", json::array({{{"type", "variation_limit"}}})));
    EXPECT_EQ(TextOf(table->variationTableCodeText), "Lowest Joker") << "no var_type keeps the caption";

    settings->SetInt(SettingsKeys::LANGUAGE, 1);
    Text* label = table->variationTableCodeText;
    net->SetVariationText(label, "muflis");
    EXPECT_EQ(label->GetText(), "mufils");
    EXPECT_EQ(label->font, session->defaulthindiFont);
    net->SetVariationText(label, "AK47");
    EXPECT_EQ(label->GetText(), "AK47");
    EXPECT_EQ(label->font, session->defaultenglishFont);
}

// The local player is addressed as "You've", another winner by the first word of the name, so
// "Ravi Kumar" becomes "Ravi". Amounts are shortened to thousands with one decimal: 10000 gives
// 10.0K and 5000 gives 5.0K.
TEST_F(TableInfoTest, TournamentPrizeLines) {
    Open();
    Seat("2", {{"P2", "3"}});
    Deliver(Message("OLC_winning_amount", json::array({Player("P1", "2", {{"amount", "10000"}})})));
    EXPECT_EQ(TextOf(table->tableMessageText), "You've won 10.0K");
    Frames(1);
    Seconds(2.1);
    Deliver(Message(
        "OLC_winning_amount",
        json::array({Player("P2", "3",
                            {{"amount", "5000"}, {"name", "Ravi Kumar"}, {"facebook", "TRUE"}, {"tempname", "-1"}})})));
    EXPECT_EQ(TextOf(table->tableMessageText), "Ravi won 5.0K");
}

// ---------------------------------------------------------------------------------------------- chat and gifts

class ChatAndGiftsTest : public TableFixture {
protected:
    // The local player is at seat 2 and P2 at seat 3, with equal screen and server numbers; the
    // emits of the seating are dropped.
    void AtTable() {
        Open();
        Seat("2", {{"P2", "3"}});
        peer->ClearEmits();
    }
};

TEST_F(ChatAndGiftsTest, ChatLinesGoOutAndComeBackToTheSpeakersSeat) {
    AtTable();
    net->Send_Chat_Input();
    EXPECT_TRUE(peer->Emits().empty()) << "an empty field sends nothing";
    table->chatInputField->SetText("hi all");
    net->Send_Chat_Input();
    ASSERT_EQ(peer->EmitNames(), std::vector<std::string>{"send_message"});
    // The body is compared as exact text after decryption, so the order of the keys is part of
    // what is checked.
    EXPECT_EQ(Decrypt(*peer->Emits()[0].body), R"({"playerId":"P1","messages":"hi all"})");
    EXPECT_EQ(table->chatInputField->GetText(), "hi all") << "cleared only when the line comes back";

    Deliver(Message("send_message", json::array({{{"playerId", "P1"}, {"messages", "hi all"}}})));
    EXPECT_TRUE(Shown(SeatView(2)->chatHeadPanel));
    EXPECT_EQ(TextOf(SeatView(2)->chatText), "hi all");
    // The returning line has cleared the field; until then the player's text was kept.
    EXPECT_EQ(table->chatInputField->GetText(), "");
}

// One row is valid; each other row breaks a single condition. Items 99 and -1 name no known gift,
// "x" is not a number, and P9 does not sit at the table.
TEST_F(ChatAndGiftsTest, AThrownGiftNeedsAKnownItemAndSeatedParties) {
    struct Case {
        std::string item;
        std::string receiver;
        bool flies;
    };
    for (const Case& c : {Case{"1", "P2", true}, Case{"99", "P2", false}, Case{"-1", "P2", false},
                          Case{"x", "P2", false}, Case{"1", "P9", false}}) {
        SCOPED_TRACE(c.item + " to " + c.receiver);
        AtTable();
        const Node* templ = table->nonLocalGiftItems.at(1).Get();
        const std::size_t before = templ->Parent()->ChildCount();
        Deliver(Message("send_items", json::array({{{"type", "nonlocal"},
                                                    {"firstPerson", "P1"},
                                                    {"secondPerson", c.receiver},
                                                    {"itemNumber", c.item}}})));
        // A flying gift is a new node beside its template, so the growth of the parent's child
        // count tells whether one was thrown: 1 or 0.
        EXPECT_EQ(templ->Parent()->ChildCount() - before, c.flies ? 1u : 0u);
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

TEST_F(ChatAndGiftsTest, AnEmoticonShowsOnlyForTheTablesOwnDownloadedBundles) {
    AtTable();
    settings->SetString(SettingsKeys::LANGUAGE, "0");
    auto gift = [](const std::string& name) {
        return Message(
            "send_items",
            json::array({{{"type", "local"}, {"firstPerson", "P2"}, {"secondPerson", "P1"}, {"itemNumber", name}}}));
    };
    // Neither name may lead to a download request: "emoji-1" is not yet marked as downloaded, and
    // "Language" is no emoticon.
    for (const std::string name : {"emoji-1", "Language"}) {
        SCOPED_TRACE(name);
        Deliver(gift(name));
        Frames(1);
        EXPECT_TRUE(bundles.Requests().empty()) << "not downloaded here, or not an emoticon of the table";
    }
    EXPECT_FALSE(Shown(SeatView(2)->giftButton)) << "the receiver's gift icon rests either way";

    // This mark under the bundle's own name is what makes it count as downloaded; the same message
    // now leads to one request.
    settings->SetInt("emoji-1", 1);
    Deliver(gift("emoji-1"));
    ASSERT_EQ(bundles.Requests().size(), 1u);
    EXPECT_NE(bundles.Requests()[0]->Address().find("emoji-1"), std::string::npos);
    BundleObject smile;
    smile.name = "smile";
    // Completes the pending request by hand with a bundle that holds a single object, "smile".
    bundles.Requests()[0]->Succeed(std::make_shared<AssetBundle>("a", "smile", std::vector<BundleObject>{smile},
                                                                 std::map<std::string, std::string>{}));
    Frames(2);
    // Seat 3 is P2, the sender: the emoticon appears under that player's node, not the receiver's.
    // It must be gone 6.5 seconds later.
    Node* sender = net->players->_players[3].pController->GetNodePtr();
    ASSERT_NE(sender->FindChild("smile"), nullptr);
    Seconds(6.5);
    EXPECT_EQ(sender->FindChild("smile"), nullptr);
}

TEST_F(ChatAndGiftsTest, SendingAGiftLocksItsWindowsButtons) {
    AtTable();
    // The receiver is taken from the session, while the argument gives only the item, which
    // travels as the string "2".
    session->secondPlayerNameForGifts = "P2";
    net->SendNonLocalGiftItems(2);
    ASSERT_EQ(peer->EmitNames(), std::vector<std::string>{"send_items"});
    EXPECT_EQ(Decrypt(*peer->Emits()[0].body),
              R"({"type":"nonlocal","firstPerson":"P1","secondPerson":"P2","itemNumber":"2"})");
    // The whole list is locked, not just the button of the gift that was sent.
    for (Button* b : net->nonLocalButtons)
        EXPECT_FALSE(b->IsInteractable());
}

}  // namespace
}  // namespace tp::test
