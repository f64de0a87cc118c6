/*
 * Drives the table's network side through a fake peer: encrypted messages go in, frames are run,
 * and the emits, queue, session, scene and dialogs are checked. Incoming messages wait in
 * networkResponses and leave it one a frame, each holding back the next for a time set by its
 * kind. Outgoing actions cover the controls until an answer, a refusal or a timeout. The fixture's
 * Send only queues a message, so those tests run the frames themselves.
 */
#include "table/TableTestKit.h"

#include "core/GameManager.h"
#include "platform/ui/Button.h"

#include <cmath>

namespace tp::test {
namespace {

using json = nlohmann::json;

class NetworkManagerTest : public TableFixture {};

TEST_F(NetworkManagerTest, ConnectsToTheSessionsTableAndJoinsOnceConnected) {
    Open(false);
    ASSERT_EQ(peer->Urls().size(), 1u);
    EXPECT_EQ(peer->Urls()[0], "wss://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket");
    // The link is not up yet, so frames alone must not produce a join.
    Frames(3);
    EXPECT_TRUE(peer->Emits().empty());

    peer->Open();
    Frames(2);
    EXPECT_TRUE(session->isSocketConnectedToServer);
    ASSERT_EQ(peer->EmitNames(), std::vector<std::string>{"play"});
    ASSERT_TRUE(peer->Emits()[0].body);
    EXPECT_EQ(Decrypt(*peer->Emits()[0].body),
              R"({"tbid":"T9","playerId":"P1","type":"limit","tblBootedAmount":"100","sessionToken":"tok-1"})");
    // Joining happens once per connection and not once per frame, so ten more frames add no second
    // emit.
    Frames(10);
    EXPECT_EQ(peer->Emits().size(), 1u);
}

TEST_F(NetworkManagerTest, AReturningLinkClearsTheQueueAndTheSeatsAndJoinsAgain) {
    Open();
    // The local player at position 0 is drawn in view 2 and P2 at position 1 in view 3, which is
    // why those two panels are checked.
    Seat("0", {{"P2", "1"}});
    ASSERT_TRUE(PanelShown(2));
    ASSERT_TRUE(PanelShown(3));

    peer->Drop();
    EXPECT_FALSE(session->isSocketConnectedToServer);
    // Sent while the link is down and before any frame runs, so the empty queue checked below also
    // covers a message that belongs to the old connection.
    Send(Message("game_finished", json::array({Player("P1", "0")})));
    // Forgets the first join, so that the single play found below must come from the second
    // connection.
    peer->ClearEmits();
    peer->Open();
    Frames(1);

    EXPECT_TRUE(session->isSocketConnectedToServer);
    EXPECT_TRUE(net->networkResponses.empty());
    EXPECT_FALSE(PanelShown(2));
    EXPECT_FALSE(PanelShown(3));
    ASSERT_EQ(peer->EmitNames(), std::vector<std::string>{"play"});
    EXPECT_EQ(Decrypt(*peer->Emits()[0].body),
              R"({"tbid":"T9","playerId":"P1","type":"limit","tblBootedAmount":"100","sessionToken":"tok-1"})");

    // The server's answer seats the player again.
    Seat("0", {{"P2", "1"}});
    EXPECT_TRUE(PanelShown(2));
    EXPECT_TRUE(PanelShown(3));
}

// One message a frame, then its hold: the next message is handed out no earlier than the frame after the hold.
TEST_F(NetworkManagerTest, EachKindHoldsTheQueueForItsTime) {
    Open();
    // Hold in seconds for each kind. The last entry is a kind with no handler of its own, which
    // must pass without stopping the queue.
    const std::vector<std::pair<std::string, double>> holds = {
        {"get_table_info", 0},  {"start_game", 3},         {"play_chaal", 1},  {"side_show", 2},
        {"force_side_show", 4}, {"user_show", 2},          {"user_winner", 2}, {"game_finished", 5},
        {"pot_limit_over", 2},  {"OLC_winning_amount", 2}, {"user_turn", 0},   {"active_users_on_table", 0},
        {"no_such_kind", 0},
    };
    for (const auto& [kind, hold] : holds) {
        SCOPED_TRACE(kind);
        Send(Message(kind));
        // The second message is a probe: the moment it leaves the queue marks the end of the first
        // one's hold.
        Send(Message("get_table_info"));
        const double start = engine.GetClock().Time();
        Frames(1);
        ASSERT_EQ(net->networkResponses.size(), 1u) << "the second message waits";
        int frames = 1;
        while (!net->networkResponses.empty() && frames < 600) {
            Frames(1);
            ++frames;
        }
        const double waited = engine.GetClock().Time() - start;
        EXPECT_GE(frames, 2);
        // For play_chaal the wait must lie between one second plus one frame and one second plus
        // four frames. The 1e-9 absorbs rounding in the summed clock.
        EXPECT_GE(waited, hold + FRAME - 1e-9);
        EXPECT_LE(waited, hold + 4 * FRAME + 1e-9);
        // Lets the probe's own zero hold pass, so that the next kind starts on an idle queue.
        Frames(2);
    }
}

TEST_F(NetworkManagerTest, AfterLeavingEveryHoldIsZero) {
    Open();
    Seat("0", {{"P2", "1"}});
    net->LeaveTable();
    EXPECT_TRUE(net->isNotDelay);
    Send(Message("game_finished"));
    Send(Message("start_game"));
    Send(Message("get_table_info"));
    // With normal holds game_finished would block for five seconds and start_game for three, so
    // six frames empty the queue only if both holds are skipped.
    Frames(6);
    EXPECT_TRUE(net->networkResponses.empty()) << "one a frame, no holds";
}

TEST_F(NetworkManagerTest, AfterSwitchingEveryHoldIsZeroUntilSeatedAgain) {
    Open();
    Seat("0", {{"P2", "1"}});
    net->SwitchTable();
    EXPECT_TRUE(net->isNotDelay);
    EXPECT_TRUE(session->isSwitchingTable);
    EXPECT_TRUE(overlay.shown);
    EXPECT_EQ(peer->EmitNames().back(), "switch_table");

    Send(Message("game_finished"));
    Send(Message("start_game"));
    Send(Message("get_table_info"));
    Frames(6);
    EXPECT_TRUE(net->networkResponses.empty()) << "one a frame, no holds";

    // Seated at the new table: holds are back.
    Deliver(Message("leave_table", json::array({Player("P1", "0")})));
    EXPECT_FALSE(session->isSwitchingTable);
    Frames(1);
    Seat("3", {{"P7", "4"}});
    EXPECT_FALSE(net->isNotDelay);
    EXPECT_FALSE(overlay.shown);
    Send(Message("play_chaal"));
    Send(Message("get_table_info"));
    // The one-second hold of play_chaal outlasts thirty frames, so get_table_info must still be
    // queued.
    Frames(30);
    EXPECT_EQ(net->networkResponses.size(), 1u);
}

TEST_F(NetworkManagerTest, BackgroundRuleKeepsTheLinkForTenSecondsAndStillDrains) {
    struct Case {
        double away;
        bool closes;
    };
    // The limit itself still counts as a short absence: 10.0 seconds keeps the link and 10.5
    // closes it.
    for (const Case c : {Case{10.0, false}, Case{10.5, true}}) {
        SCOPED_TRACE(c.away);
        Open();
        // The peer counts closes over both passes of the loop, so only the difference belongs to
        // this case.
        const int closesBefore = peer->Closes();
        engine.SetApplicationPaused(true);
        Send(Message("get_table_info"));
        Send(Message("get_table_info"));
        Frames(5);
        EXPECT_EQ(net->networkResponses.size(), 2u) << "nothing is handed out in the background";
        // Five frames of the absence have already run and are taken off, so that the total is
        // exactly c.away.
        Seconds(c.away - 5 * FRAME);
        engine.SetApplicationPaused(false);
        // Read right after the return with no frame between, so the link has to be closed within
        // the resume call itself.
        EXPECT_EQ(peer->Closes() - closesBefore, c.closes ? 1 : 0);
        EXPECT_EQ(session->isSocketConnectedToServer, !c.closes);
        Frames(3);
        EXPECT_TRUE(net->networkResponses.empty()) << "queued messages are handled after the return";
        // Leaves the table, so that the next pass opens it afresh and not on top of the old one.
        engine.Scenes().LoadScene("MainMenuScene");
        Frames(2);
    }
}

TEST_F(NetworkManagerTest, EveryMessageReadIsReportedAfterItsHandler) {
    Open();
    std::vector<std::string> seen;
    // The suffix samples seat 2 at the moment of the callback. It is already there on the first
    // entry, which shows that the handler seated the player before the report. The unreadable
    // payload leaves no entry, while an unknown kind and an error status are both reported.
    net->onMessage = [&](const TableResponseData& m) {
        seen.push_back(m.responseMessage + "/" + m.status + (PanelShown(2) ? "/seated" : ""));
    };
    Send(Message("new_players_connected", json::array({Player("P1", "2")})));
    peer->Send("garbage");
    Send(Message("no_such_kind"));
    Send(Message("pack", json::array(), "error"));
    Frames(8);
    EXPECT_EQ(seen, (std::vector<std::string>{"new_players_connected/success/seated", "no_such_kind/success/seated",
                                              "pack/error/seated"}));
}

TEST_F(NetworkManagerTest, AReturnWithoutADepartureKeepsTheLink) {
    Open();
    // Eleven seconds is past the background limit, but no pause came before the resume, so this
    // time must not count as an absence.
    Seconds(11);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(peer->Closes(), 0);
    EXPECT_TRUE(session->isSocketConnectedToServer);
}

TEST_F(NetworkManagerTest, APayloadThatDoesNotReadIsDroppedAndReadingGoesOn) {
    Open();
    peer->Send("not a ciphertext");
    peer->Send(Encrypt("{not json"));
    // The three payloads fail at different steps: the first does not decrypt, the second decrypts
    // to broken JSON, and the third is good but wrapped in quotes, which reading has to accept.
    peer->Send("\"" + Encrypt(Message("new_players_connected", json::array({Player("P1", "2")})).dump()) + "\"");
    // One a frame, each followed by a zero hold.
    Frames(5);
    EXPECT_TRUE(net->networkResponses.empty());
    EXPECT_TRUE(Logged("Table message dropped"));
    EXPECT_TRUE(PanelShown(2)) << "the quoted message after the bad ones is handled";
    EXPECT_TRUE(SeatView(2)->isLocalPlayer);
}

TEST_F(NetworkManagerTest, AJoinRefusalShowsItsTextAndReturnsToTheLobby) {
    Open();
    // Raised by hand, so that the refusal can be seen to take it down.
    overlay.shown = true;
    json refusal = Message("play", json::array(), "error");
    refusal["popupMessageTitle"] = "Oh Snap!";
    refusal["popupMessageBody"] = "This table is full.";
    Deliver(refusal);
    ASSERT_FALSE(dialogs.History().empty());
    EXPECT_EQ(dialogs.History().back().message, "This table is full.");
    EXPECT_FALSE(overlay.shown);
    Frames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "MainMenuScene");
}

TEST_F(NetworkManagerTest, ATableSessionEndedByANewerLoginSendsThePlayerToSignInAgain) {
    // The join refused for a replaced token, and the seat's leave_table when a newer login replaced it later.
    for (const std::string kind : {"play", "leave_table"}) {
        SCOPED_TRACE(kind);
        // The previous pass ends with the token cleared, so it is put back before the table opens.
        session->sessionToken = "tok-1";
        Open();
        json ended = Message(kind, kind == "play" ? json::array() : json::array({Player("P1", "2")}),
                             kind == "play" ? "error" : "success");
        ended["popupMessageTitle"] = "Session Expired";
        ended["popupMessageBody"] = "Your session has ended. Please log in again.";
        Deliver(ended);
        Frames(1);
        EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoginScene");
        EXPECT_EQ(LastToast(), GameManager::SESSION_ENDED_TOAST);
        EXPECT_TRUE(session->sessionToken.empty());
        EXPECT_TRUE(dialogs.History().empty()) << "no lobby dialog on the way to the login";
    }
}

TEST_F(NetworkManagerTest, LeavingWhileDisconnectedGoesStraightToTheLobby) {
    Open();
    peer->Drop();
    // No leave_table answer can come over a dropped link, so the call has to load the lobby by
    // itself instead of waiting under the overlay.
    net->LeaveTable();
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(peer->Dropped(), 0) << "nothing is sent into a dead link";
    Frames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "MainMenuScene");
}

TEST_F(NetworkManagerTest, LeavingEndsInTheLobbyOrTheLoadingSceneAndKeepsABootOut) {
    struct Case {
        json first;
        std::string title;
        std::string scene;
        bool booted;
    };
    // The scene hangs on MMmode in the player's entry: absent or 0 leads to the lobby, 1 to the
    // loading scene. The title decides the boot-out, and it is stored without its exclamation
    // mark. The booted case stands last, so its session values cannot reach the checks of the
    // others.
    const std::vector<Case> cases = {
        {Player("P1", "2"), "", "MainMenuScene", false},
        {Player("P1", "2", {{"MMmode", 1}}), "", "LoadingScene", false},
        {Player("P1", "2", {{"MMmode", 0}}), "Booted Out!", "MainMenuScene", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene + c.title);
        Open();
        // Leaving only sends the request and raises the overlay; the scene changes when the
        // server's leave_table arrives.
        net->LeaveTable();
        EXPECT_TRUE(overlay.shown);
        EXPECT_EQ(peer->EmitNames().back(), "leave_table");
        json leave = Message("leave_table", json::array({c.first}));
        leave["popupMessageTitle"] = c.title;
        leave["popupMessageBody"] = "You missed two turns.";
        Deliver(leave);
        Frames(1);
        EXPECT_EQ(engine.Scenes().ActiveSceneName(), c.scene);
        EXPECT_FALSE(session->isSocketConnectedToServer);
        EXPECT_EQ(session->isBootedOut, c.booted);
        EXPECT_EQ(session->bootedOutTitle, c.booted ? "Booted Out" : "");
        EXPECT_EQ(session->bootedOutBody, c.booted ? "You missed two turns." : "");
    }
}

TEST_F(NetworkManagerTest, OutOfChipsActsOnlyForTheLocalPlayer) {
    Open();
    Seat("2", {{"P2", "3"}});
    // The same message with the same MMmode is sent twice, first for P2 and then for the local
    // player, so only the player in the entry can explain the different outcome.
    Deliver(Message("outoff_chips", json::array({Player("P2", "3", {{"MMmode", 1}})})));
    Frames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "TableScene");
    EXPECT_TRUE(session->isSocketConnectedToServer);
    Deliver(Message("outoff_chips", json::array({Player("P1", "2", {{"MMmode", 1}})})));
    Frames(1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoadingScene");
}

// Tests of the wait between an action and its answer. LocalTurn seats three players, gives the
// local one the turn and clears the emits, so that a test's first emit is its own action. Covered
// tells whether the controls are hidden behind the waiting cover.
class ActionAnswerTest : public TableFixture {
protected:
    void LocalTurn() {
        Open();
        Seat("2", {{"P2", "3"}, {"P3", "4"}});
        Deliver(Message("user_turn", json::array({Player("P1", "2", {{"amount", "100"}, {"chips", "5000"}})})));
        Frames(1);
        ASSERT_TRUE(table->chaalButton->IsInteractable());
        peer->ClearEmits();
    }
    bool Covered() const { return Shown(table->loadingBlindButton); }
};

TEST_F(ActionAnswerTest, AnActionWithoutAnAnswerGetsItsControlsBackAfterThreeSeconds) {
    LocalTurn();
    net->Play_Chaal();
    EXPECT_EQ(peer->EmitNames(), std::vector<std::string>{"play_chaal"});
    EXPECT_EQ(Decrypt(*peer->Emits()[0].body), R"({"multiplier":"1"})");
    EXPECT_TRUE(Covered());
    // 2.9 and then 0.2 seconds step over the three-second limit from both sides.
    Seconds(2.9);
    EXPECT_TRUE(Covered());
    Seconds(0.2);
    EXPECT_FALSE(Covered());
    EXPECT_TRUE(table->chaalButton->IsInteractable());
}

TEST_F(ActionAnswerTest, TheAnswerEndsTheWait) {
    LocalTurn();
    net->Play_Chaal();
    Deliver(Message("play_chaal", json::array({Player("P1", "2", {{"amount", "100"}, {"totalAmount", "400"}})})));
    EXPECT_FALSE(Covered());
    EXPECT_FALSE(net->IsAwaitingAnswer());
}

TEST_F(ActionAnswerTest, ARefusalToastsAtOnceRestoresTheControlsAndHoldsNothing) {
    LocalTurn();
    net->User_Show();
    EXPECT_TRUE(Covered());
    json refusal = Message("side_show", json::array(), "error");
    refusal["popupMessageBody"] = "It is not your turn.";
    // An accepted side_show would hold the queue for two seconds. Here it and the message after it
    // must both be gone within three frames.
    Send(refusal);
    Send(Message("get_table_info"));
    Frames(1);
    EXPECT_EQ(LastToast(), "It is not your turn.");
    EXPECT_FALSE(Covered());
    EXPECT_TRUE(table->chaalButton->IsInteractable());
    Frames(2);
    EXPECT_TRUE(net->networkResponses.empty()) << "a refusal holds nothing up";
}

TEST_F(ActionAnswerTest, AnActionWhileDisconnectedToastsAndSendsNothing) {
    LocalTurn();
    peer->Drop();
    net->Play_Chaal();
    net->User_Pack();
    EXPECT_EQ(LastToast(), NetworkManager::NOT_CONNECTED_TOAST);
    EXPECT_FALSE(Covered());
    EXPECT_EQ(peer->Dropped(), 0);
    // No wait may start for an action that was not sent, or the controls would stay covered with
    // no answer on its way.
    EXPECT_FALSE(net->IsAwaitingAnswer());
}

TEST_F(ActionAnswerTest, ASwitchRefusalKeepsThePlayerSeated) {
    LocalTurn();
    net->SwitchTable();
    json refusal = Message("switch_table", json::array(), "error");
    refusal["popupMessageBody"] = "Private tables cannot be switched.";
    Deliver(refusal);
    EXPECT_FALSE(session->isSwitchingTable);
    // SwitchTable turned the holds off at once. A refused switch must turn them on again, because
    // play goes on at the same table.
    EXPECT_FALSE(net->isNotDelay);
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(LastToast(), "Private tables cannot be switched.");
}

TEST_F(NetworkManagerTest, TheLiveWindowOpensOnlySecurePages) {
    struct Case {
        std::string url;
        bool opens;
    };
    for (const Case& c : {Case{"https://live.test/stream", true}, Case{"http://live.test/stream", false},
                          Case{"javascript:alert(1)", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        Open();
        // Both histories grow over the four cases, so each case is measured against its own
        // starting counts.
        const std::size_t loads = webView.Loaded().size();
        const std::size_t shown = dialogs.History().size();
        net->OpenLiveUrl();
        ASSERT_FALSE(transport.sent.empty());
        EXPECT_EQ(transport.sent.back().url, "https://game.test:8443/getYoutubeUrl");
        // Answers the newest request. The check that sent is not empty must come first, since
        // size() - 1 would wrap around on zero.
        transport.Answer(transport.sent.size() - 1,
                         Encrypt(json{{"status", "success"}, {"response", {{"url", c.url}}}}.dump()));
        Frames(1);
        EXPECT_EQ(webView.Loaded().size() - loads, c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(webView.Loaded().back(), c.url);
            // On a 1280 by 720 screen the window starts at x 448 and is 384 wide and 266.4 high.
            EXPECT_FLOAT_EQ(webView.CurrentFrame().x, 0.35f * 1280);
            EXPECT_FLOAT_EQ(webView.CurrentFrame().width, 0.3f * 1280);
            EXPECT_FLOAT_EQ(webView.CurrentFrame().height, 0.37f * 720);
            EXPECT_DOUBLE_EQ(webView.Showings().back().seconds, 0.4);
        } else {
            ASSERT_EQ(dialogs.History().size(), shown + 1);
            EXPECT_EQ(dialogs.History().back().message, NetworkManager::NO_LIVE_BODY);
        }
    }
}

TEST_F(NetworkManagerTest, AFailedLiveRequestToastsAndHidesTheOverlay) {
    Open();
    overlay.shown = true;
    net->OpenLiveUrl();
    ASSERT_FALSE(transport.sent.empty());
    // Status 0 with an error text stands for a request that never got a reply, as opposed to a
    // reply without a usable address.
    transport.Answer(transport.sent.size() - 1, "", 0, "could not connect");
    Frames(1);
    EXPECT_EQ(LastToast(), GameManager::TRANSPORT_FAILURE_TOAST);
    EXPECT_FALSE(overlay.shown);
    EXPECT_TRUE(webView.Loaded().empty());
}

}  // namespace
}  // namespace tp::test
