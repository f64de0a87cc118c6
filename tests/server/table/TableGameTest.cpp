#include "TableFixture.h"

#include <functional>

namespace tp::server::testing {
namespace {

using ::testing::ElementsAre;

class TableGameTest : public TableFixture {};

TEST_F(TableGameTest, JoinAnswersTableInfoThenPlayersAndDealsAfterTheDelay) {
    Open(Config(), {}, 1);
    EXPECT_THAT(Kinds("p0"), ElementsAre("get_table_info", "new_players_connected"));
    store.SetBalance("p1", Balance{START_CHIPS, 5});
    ASSERT_TRUE(table->Join(Info(1)));
    EXPECT_EQ((*Last("p0", "new_players_connected"))["response"].size(), 2u);
    EXPECT_EQ((*Last("p1", "get_table_info"))["response"][0]["bootedAmountChips"], "100");
    const size_t mark = transport.sent.size();
    clock.Advance(2.9);
    EXPECT_EQ(table->Phase(), RoundPhase::Waiting);
    clock.Advance(0.1);
    EXPECT_THAT(Kinds("p1", mark), ElementsAre("start_game", "active_users_on_table", "user_turn"));
    const auto& start = (*Last("p1", "start_game"))["response"];
    EXPECT_EQ(start[1]["totalAmount"], "200");  // the pot after each boot
    EXPECT_EQ(start[0]["amount"], "100");
    EXPECT_FALSE(start[0].contains("cards"));  // nobody sees cards at the deal
    const auto& turn = (*Last("p0", "user_turn"))["response"][0];
    EXPECT_EQ(turn["playerId"], "p1");  // seat 0 deals, seat 1 starts
    EXPECT_EQ(turn["amount"], "100");
    EXPECT_EQ(turn["chips"], "9900");
}

TEST_F(TableGameTest, ShowPaysTheWinnerAndTheAskerLosesATie) {
    // p1 (first) and p0 hold equal sequences: p1 asks for the show and loses.
    Open(Config(), {H("AH KS QD"), H("AC KD QS")});
    StartGame();
    ASSERT_TRUE(Act(1, "view_cards"));
    EXPECT_EQ((*Last("p1", "view_cards"))["response"][0]["cards"].size(), 3u);
    EXPECT_FALSE((*Last("p0", "view_cards"))["response"][0].contains("cards"));
    EXPECT_EQ((*Last("p1", "view_cards"))["response"][0]["amount"], "200");  // seen pays double
    ASSERT_TRUE(Chaal(1));                                                   // pays 200
    ASSERT_TRUE(Chaal(0));                                                   // blind pays the stake 100
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(Act(1, "user_show"));  // 200 more
    EXPECT_THAT(Kinds("p0", mark),
                ElementsAre("user_show", "user_winner_card", "user_winner", "game_finished", "active_users_on_table"));
    const auto& show = (*Last("p0", "user_show"))["response"];
    EXPECT_EQ(show[0]["playerId"], "p1");
    EXPECT_EQ(show[1]["cards"].size(), 3u);  // a show reveals both hands to everyone
    EXPECT_EQ(show[0]["totalAmount"], "700");
    EXPECT_EQ((*Last("p0", "user_winner_card"))["response"][0]["msg"], "Sequence");
    const auto& winner = (*Last("p0", "user_winner"))["response"][0];
    EXPECT_EQ(winner["playerId"], "p0");
    EXPECT_EQ(winner["totalAmount"], "700");
    EXPECT_EQ(Chips(0), START_CHIPS + 500);
    EXPECT_EQ(Chips(1), START_CHIPS - 500);
    EXPECT_EQ(winner["chips"], std::to_string(START_CHIPS + 500));
    EXPECT_EQ(store.SettleCalls(), 1u);  // one settlement per game
    // The next game starts a second after the clients have shown this one: holds of the deal 3, two chaals 1 each,
    // show 2, winner card 2, winner 2, game finished 5, counted from the deal at 3 s.
    clock.Advance(19 + table->Config().nextGameDelay - 3 - 0.1);
    EXPECT_EQ(table->Phase(), RoundPhase::Waiting);
    clock.Advance(0.1);
    EXPECT_EQ(table->Phase(), RoundPhase::Betting);
    EXPECT_EQ(table->Round().dealer, 1);
}

TEST_F(TableGameTest, SideShowAcceptedShowsCardsToThePartiesOnlyAndTheLoserPacks) {
    // Deal order p1, p2, p0. p2 asks p1 (the previous player); p1 holds the better hand.
    Open(Config(), {H("AH AS 2D"), H("KH QS 3D"), H("5C 7D 9S")}, 3);
    StartGame();
    ASSERT_TRUE(Act(1, "view_cards"));
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Act(2, "view_cards"));
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(Act(2, "side_show"));
    EXPECT_EQ(table->Phase(), RoundPhase::SideShow);
    EXPECT_FALSE(Act(2, "side_show_accept"));  // only the asked player answers
    ASSERT_TRUE(Act(1, "side_show_accept"));
    EXPECT_THAT(Kinds("p0", mark), ElementsAre("side_show", "side_show_accept", "side_show_winner", "pack",
                                               "active_users_on_table", "user_turn"));
    EXPECT_FALSE((*Last("p0", "side_show_accept"))["response"][0].contains("cards"));
    EXPECT_EQ((*Last("p1", "side_show_accept"))["response"][0]["cards"].size(), 3u);
    EXPECT_EQ((*Last("p2", "side_show_accept"))["response"][1]["cards"].size(), 3u);
    EXPECT_EQ((*Last("p0", "side_show_winner"))["response"][0]["playerId"], "p1");
    EXPECT_EQ((*Last("p0", "pack"))["response"][0]["playerId"], "p2");
    EXPECT_EQ((*Last("p0", "user_turn"))["response"][0]["playerId"], "p0");
}

TEST_F(TableGameTest, SideShowDeclinedOrUnansweredGoesOnWithTheNextPlayer) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "declined" : "timed out");
        transport.sent.clear();
        Open(Config(), {H("AH AS 2D"), H("KH QS 3D"), H("5C 7D 9S")}, 3);
        StartGame();
        ASSERT_TRUE(Act(1, "view_cards"));
        ASSERT_TRUE(Chaal(1));
        ASSERT_TRUE(Act(2, "view_cards"));
        ASSERT_TRUE(Act(2, "side_show"));
        const size_t mark = transport.sent.size();
        if (answer) {
            ASSERT_TRUE(Act(1, "side_show_decline"));
        } else {
            ExpireDeadline();
        }
        EXPECT_THAT(Kinds("p0", mark), ElementsAre("side_show_decline", "user_turn"));
        EXPECT_EQ(table->Round().pot, 300 + 200 + 200);  // the side show costs a seen chaal
        EXPECT_EQ(TurnSeat(), 0);
        EXPECT_EQ(table->Phase(), RoundPhase::Betting);
    }
}

TEST_F(TableGameTest, ForceSideShowCostsCreditsAndAChaal) {
    Open(Config(), {H("AH AS 2D"), H("KH QS 3D"), H("5C 7D 9S")}, 3);
    StartGame();
    ASSERT_TRUE(Act(1, "view_cards"));
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Act(2, "view_cards"));
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(Act(2, "force_side_show"));
    EXPECT_THAT(Kinds("p0", mark),
                ElementsAre("force_side_show", "force_side_show_winner", "pack", "active_users_on_table", "user_turn"));
    const auto& forced = (*Last("p1", "force_side_show"))["response"];
    EXPECT_EQ(forced[0]["playerId"], "p2");
    EXPECT_EQ(forced[0]["forcesideshow"], "4");
    EXPECT_EQ(forced[0]["cards"].size(), 3u);
    EXPECT_FALSE((*Last("p0", "force_side_show"))["response"][1].contains("cards"));
    EXPECT_EQ((*Last("p0", "force_side_show_winner"))["response"][0]["playerId"], "p1");
    // The credit is spent with the game's settlement: p0 packs, p1 wins.
    ASSERT_TRUE(Act(0, "pack"));
    EXPECT_EQ(store.Get("p2")->credits, 4);
    EXPECT_EQ(Chips(2), START_CHIPS - 300);
    EXPECT_EQ(Chips(1), START_CHIPS + 400);
}

TEST_F(TableGameTest, PotLimitShowsEveryoneAndSplitsTiesWithTheRemainderAfterTheDealer) {
    TableConfig c = Config();
    c.bootAmount = 101;
    c.tableAmountLimit = 404;
    Open(c, {H("AH KS QD"), H("AS KD QC"), H("AC KH QS")}, 3);
    StartGame();
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(Chaal(1));
    EXPECT_THAT(Kinds("p0", mark), ElementsAre("play_chaal", "pot_limit_over", "user_winner_card", "user_winner",
                                               "game_finished", "active_users_on_table"));
    const auto& over = *Last("p0", "pot_limit_over");
    EXPECT_EQ(over["response"].size(), 3u);
    EXPECT_EQ(over["response"][2]["cards"].size(), 3u);
    EXPECT_FALSE(over["popupMessageBody"].get<std::string>().empty());
    EXPECT_EQ((*Last("p0", "user_winner"))["response"].size(), 3u);
    EXPECT_EQ(Chips(1), START_CHIPS - 202 + 136);  // 404 / 3 = 134, remainder 2 to seat 1
    EXPECT_EQ(Chips(2), START_CHIPS - 101 + 134);
    EXPECT_EQ(Chips(0), START_CHIPS - 101 + 134);
}

TEST_F(TableGameTest, TurnTimeOutPacksAndTwoMissesBootThePlayerOut) {
    Open(Config());
    StartGame();
    // The turn is shown after the deal's three-second hold on the clients, and lasts maxTimer from there.
    EXPECT_DOUBLE_EQ(table->Round().deadline - clock.Now(), 3 + table->Config().maxTimer + table->Config().timerGrace);
    clock.Advance(table->Round().deadline - clock.Now() - 0.1);
    EXPECT_EQ(TurnSeat(), 1);
    clock.Advance(0.1);
    EXPECT_EQ((*Last("p0", "pack"))["response"][0]["playerId"], "p1");
    EXPECT_EQ((*Last("p0", "user_winner"))["response"][0]["playerId"], "p0");
    // Game two: seat 1 deals, p0 starts; p1 misses again and is booted.
    NextGame();
    ASSERT_TRUE(Chaal(0));
    ExpireDeadline();
    const auto* leave = Last("p1", "leave_table");
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ((*leave)["popupMessageTitle"], "Booted Out!");
    EXPECT_FALSE(table->IsSeated("p1"));
    EXPECT_EQ((*Last("p0", "leave_table"))["popupMessageTitle"], "");
    EXPECT_EQ(Chips(1), START_CHIPS - 200);
    EXPECT_EQ(Chips(0), START_CHIPS + 200);
}

TEST_F(TableGameTest, ActingResetsTheMissedTurns) {
    Open(Config());
    StartGame();
    ExpireDeadline();  // p1 misses once
    NextGame();
    ASSERT_TRUE(Chaal(0));
    ASSERT_TRUE(Chaal(1));  // acted: the count starts over
    ASSERT_TRUE(Chaal(0));
    ExpireDeadline();
    EXPECT_TRUE(table->IsSeated("p1"));
}

TEST_F(TableGameTest, EachStakeLeavesTheBalanceWhenTakenAndALeaverLeavesItInThePot) {
    Open(Config(), {}, 3);
    StartGame();
    // The boots are in the escrow from the deal: other spends see the lower balances.
    EXPECT_EQ(store.EscrowChips(), 300);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chips(i), START_CHIPS - 100);
    ASSERT_TRUE(Chaal(1));
    EXPECT_EQ(Chips(1), START_CHIPS - 200);
    EXPECT_EQ(store.EscrowChips(), 400);
    const int64_t total = store.TotalChips();
    EXPECT_EQ(total, 3 * START_CHIPS);
    ASSERT_TRUE(Act(1, "leave_table"));
    EXPECT_EQ(Chips(1), START_CHIPS - 200);
    EXPECT_EQ(store.EscrowChips(), 400);
    EXPECT_EQ(store.TotalChips(), total);
    EXPECT_EQ((*Last("p1", "leave_table"))["response"][0]["playerId"], "p1");
    EXPECT_EQ((*Last("p0", "leave_table"))["response"][0]["playerId"], "p1");
    EXPECT_EQ(TurnSeat(), 2);
    ASSERT_TRUE(Chaal(2));
    ASSERT_TRUE(Act(0, "pack"));
    EXPECT_TRUE(store.OpenPots().empty());
    EXPECT_EQ(Chips(2), START_CHIPS + 300);
    EXPECT_EQ(Chips(1), START_CHIPS - 200);
    EXPECT_EQ(store.TotalChips(), total);
}

TEST_F(TableGameTest, LeavingTheLastOpponentEndsTheGame) {
    Open(Config());
    StartGame();
    ASSERT_TRUE(Act(0, "leave_table"));  // not p0's turn: leaving is always allowed
    EXPECT_EQ((*Last("p1", "user_winner"))["response"][0]["playerId"], "p1");
    EXPECT_EQ(Chips(1), START_CHIPS + 100);
    EXPECT_EQ(Chips(0), START_CHIPS - 100);
}

TEST_F(TableGameTest, RestartRefundsTheRunningPot) {
    Open(Config(), {}, 3);
    StartGame();
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Act(1, "leave_table"));
    auto pot = table->RunningPot();
    int64_t inPot = 0;
    for (const auto& e : pot)
        inPot += e.chips;
    EXPECT_EQ(inPot, table->Round().pot);
    table.reset();  // the server stops mid-game
    store.RefundOpenPots();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chips(i), START_CHIPS);
}

TEST_F(TableGameTest, SwitchHandsThePlayerToTheLobby) {
    Open(Config(), {}, 3);
    StartGame();
    ASSERT_TRUE(Act(2, "switch_table"));
    EXPECT_THAT(lobby.switched, ElementsAre("p2"));
    EXPECT_EQ(lobby.fromTable, "t1");
    EXPECT_EQ((*Last("p2", "leave_table"))["response"][0]["playerId"], "p2");
    EXPECT_FALSE(table->IsSeated("p2"));
}

TEST_F(TableGameTest, ReturningPlayerGetsTheRunningGameWithOwnCardsOnly) {
    Open(Config(), {H("AH KS QD"), H("2C 5D 9S")});
    StartGame();
    ASSERT_TRUE(Act(1, "view_cards"));
    ASSERT_TRUE(Chaal(1));
    clock.Advance(9);  // p0's turn shows at 7 s (deal hold 3, chaal hold 1); now 12 s
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(table->Join(Info(1)));
    EXPECT_THAT(Kinds("p1", mark), ElementsAre("get_table_info", "new_players_connected"));
    EXPECT_EQ((*Last("p1", "get_table_info"))["response"][0]["totalAmount"], "400");
    const auto& entries = (*Last("p1", "new_players_connected"))["response"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["playerId"], "p1");
    EXPECT_EQ(entries[1]["cards"].size(), 3u);
    EXPECT_EQ(entries[1]["isBlind"], "false");
    EXPECT_EQ(entries[1]["preAmount"], "200");
    EXPECT_TRUE(entries[0]["cards"].empty());
    EXPECT_EQ(entries[0]["turn"], "1");
    EXPECT_EQ(entries[0]["timer"], "5");
    EXPECT_EQ(TurnSeat(), 0);
    EXPECT_TRUE((*Last("p0", "new_players_connected"))["response"][1]["cards"].empty());
}

struct BadEvent {
    const char* name;
    int player;
    const char* event;
    const char* body;
    const char* reason;  // nullptr: no answer at all
};

// Everything at the table that a refused event must leave as it was.
struct TableState {
    int64_t pot;
    int turn;
    RoundPhase phase;
    std::vector<std::string> players;  // per seat: id, chips, seen, packed
    bool operator==(const TableState&) const = default;
};

TableState StateOf(const Table& table) {
    TableState state{table.Round().pot, table.Round().turn, table.Phase(), {}};
    for (const auto& seat : table.SeatList()) {
        state.players.push_back(seat ? seat->info.playerId + " " + std::to_string(seat->Chips()) +
                                           (seat->seen ? " seen" : "") + (seat->packed ? " packed" : "")
                                     : "-");
    }
    return state;
}

const char* const UNREADABLE = "The table could not read your request. Please try again.";
// One byte over the most a chat line may hold.
const std::string LONG_CHAT = R"({"playerId":"p0","messages":")" + std::string(201, 'x') + "\"}";

class TableBadInputTest : public TableFixture, public ::testing::WithParamInterface<BadEvent> {};

// Mid-game, p2's turn: p2 has seen, p1 (before p2) and p0 are blind.
TEST_P(TableBadInputTest, RefusedToTheSenderAloneAndChangesNothing) {
    const auto& bad = GetParam();
    Open(Config(), {H("AH KS QD"), H("2C 5D 9S"), H("3C 6D 10S")}, 3);
    StartGame();
    ASSERT_TRUE(Act(2, "view_cards"));
    ASSERT_TRUE(Chaal(1));
    const size_t mark = transport.sent.size();
    const auto before = StateOf(*table);
    const auto settled = store.SettleCalls();
    EXPECT_FALSE(Act(bad.player, bad.event, bad.body));
    EXPECT_EQ(StateOf(*table), before);
    EXPECT_EQ(store.SettleCalls(), settled);
    if (bad.reason == nullptr) {
        EXPECT_EQ(transport.sent.size(), mark);
        return;
    }
    ASSERT_EQ(transport.sent.size(), mark + 1);
    EXPECT_EQ(transport.sent.back().to, Id(bad.player));
    EXPECT_EQ(transport.sent.back().message, (nlohmann::json{{"status", "error"},
                                                             {"responseMessage", bad.event},
                                                             {"popupMessageTitle", "Oh Snap!"},
                                                             {"popupMessageBody", bad.reason},
                                                             {"response", nlohmann::json::array()}}));
    // The game goes on as if nothing had been sent: p2 still acts.
    EXPECT_TRUE(Chaal(2));
}

INSTANTIATE_TEST_SUITE_P(
    Events, TableBadInputTest,
    ::testing::Values(
        BadEvent{"NotYourTurn", 0, "play_chaal", R"({"multiplier":"1"})", "It is not your turn."},
        BadEvent{"MultiplierThree", 2, "play_chaal", R"({"multiplier":"3"})", UNREADABLE},
        BadEvent{"MultiplierNumber", 2, "play_chaal", R"({"multiplier":2})", UNREADABLE},
        BadEvent{"Unparseable", 2, "play_chaal", "{multiplier", UNREADABLE},
        BadEvent{"NoBody", 2, "play_chaal", "", UNREADABLE},
        BadEvent{"SeenTwice", 2, "view_cards", "", "You have already seen your cards."},
        BadEvent{"ShowAmongThree", 2, "user_show", "", "Show needs exactly two players in the game."},
        BadEvent{"SideShowToBlind", 2, "side_show", "", "The previous player has not seen their cards yet."},
        BadEvent{"ForceToBlind", 2, "force_side_show", "", "The previous player has not seen their cards yet."},
        BadEvent{"SideShowOutOfTurn", 1, "side_show", "", "It is not your turn."},
        BadEvent{"AcceptWithoutRequest", 1, "side_show_accept", "", "No side show is waiting for your answer."},
        BadEvent{"DeclineWithoutRequest", 0, "side_show_decline", "", "No side show is waiting for your answer."},
        BadEvent{"VariationOnPlainTable", 2, "set_variations", R"({"var_type":"AK47"})",
                 "No variation is being chosen now."},
        BadEvent{"UnknownVariation", 2, "set_variations", R"({"var_type":"poker"})", UNREADABLE},
        BadEvent{"PackOutOfTurn", 1, "pack", "", "It is not your turn."},
        BadEvent{"ChatAsSomeoneElse", 2, "send_message", R"({"playerId":"p0","messages":"hi"})",
                 "You can only send in your own name."},
        BadEvent{"EmptyChat", 0, "send_message", R"({"playerId":"p0","messages":""})", UNREADABLE},
        BadEvent{"LongChat", 0, "send_message", LONG_CHAT.c_str(), "Your message is too long."},
        BadEvent{"GiftToNobody", 2, "send_items",
                 R"({"type":"nonlocal","firstPerson":"p2","secondPerson":"zz","itemNumber":"1"})",
                 "That player is not at the table."},
        BadEvent{"GiftBadItem", 2, "send_items",
                 R"({"type":"nonlocal","firstPerson":"p2","secondPerson":"p0","itemNumber":"../x"})", UNREADABLE},
        BadEvent{"UnknownEvent", 2, "deal_me_aces", "", nullptr},
        BadEvent{"StrangerChaal", 9, "play_chaal", R"({"multiplier":"1"})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusals that depend on the phase of the game or the table's kind, each on a table of its own.
TEST_F(TableGameTest, RefusalsOutsideTheBettingTurn) {
    struct Case {
        const char* what;
        const char* type;
        int players;
        std::function<void()> setUp;
        int player;
        const char* event;
        const char* body;
        const char* reason;
    };
    const auto dealt = [this] { StartGame(); };
    const std::vector<Case> cases = {
        {"before the deal", "limit", 2, [] {}, 1, "pack", "", "No game is running at the table."},
        {"view before the deal", "limit", 2, [] {}, 1, "view_cards", "", "No game is running at the table."},
        {"after packing", "limit", 3,
         [&] {
             dealt();
             Act(1, "pack");
         },
         1, "view_cards", "", "You are not playing in this game."},
        {"while a side show waits", "limit", 3,
         [&] {
             dealt();
             Act(1, "view_cards");
             Chaal(1);
             Act(2, "view_cards");
             Act(2, "side_show");
         },
         0, "play_chaal", R"({"multiplier":"1"})", "Wait for the answer to the side show."},
        {"the asker answers", "limit", 3,
         [&] {
             dealt();
             Act(1, "view_cards");
             Chaal(1);
             Act(2, "view_cards");
             Act(2, "side_show");
         },
         2, "side_show_accept", "", "No side show is waiting for your answer."},
        {"side show unseen", "limit", 3,
         [&] {
             dealt();
             Act(1, "view_cards");
             Chaal(1);
         },
         2, "side_show", "", "See your cards before you ask for a side show."},
        {"side show of two", "limit", 2,
         [&] {
             dealt();
             Act(1, "view_cards");
             Chaal(1);
             Act(0, "view_cards");
         },
         0, "side_show", "", "Side show needs at least three players in the game."},
        {"blind too long", "limit", 2,
         [&] {
             dealt();
             Chaal(1);
             Chaal(0);
             Chaal(1);
             Chaal(0);
             Chaal(1);
             Chaal(0);
             Chaal(1);
             Chaal(0);
         },
         1, "play_chaal", R"({"multiplier":"1"})",
         "You have played blind as often as this table allows. See your cards first."},
        {"while choosing the variation", "variation_limit", 2, [&] { clock.Advance(table->Config().startDelay); }, 1,
         "play_chaal", R"({"multiplier":"1"})", "Wait until the variation is chosen."},
        {"variation by another", "variation_limit", 2, [&] { clock.Advance(table->Config().startDelay); }, 1,
         "set_variations", R"({"var_type":"AK47"})", "The dealer chooses the variation."},
        {"switch a private table", "private", 2, [] {}, 1, "switch_table", "", "A private table cannot be switched."},
        {"switch in maintenance", "limit", 2,
         [&] {
             dealt();
             table->SetMaintenance(true);
         },
         1, "switch_table", "", "The tables are closing for maintenance."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableConfig config = TableConfig::ForType(c.type, 100);
        config.botsEnabled = false;
        transport.sent.clear();
        Open(config, {H("AH KS QD"), H("2C 5D 9S"), H("3C 6D 10S")}, c.players);
        c.setUp();
        const size_t mark = transport.sent.size();
        const auto before = StateOf(*table);
        EXPECT_FALSE(Act(c.player, c.event, c.body));
        EXPECT_EQ(StateOf(*table), before);
        EXPECT_TRUE(table->IsSeated(Id(c.player)));
        ASSERT_EQ(transport.sent.size(), mark + 1);
        EXPECT_EQ(transport.sent.back().to, Id(c.player));
        EXPECT_EQ(transport.sent.back().message, TableMessageBuilder::Refused(c.event, c.reason));
        EXPECT_EQ(transport.sent.back().message["status"], "error");
    }
}

TEST_F(TableGameTest, RaiseOverTheChaalLimitAndStakesBeyondTheChipsAreRefused) {
    TableConfig c = Config();
    c.chaalAmountLimit = 100;
    Open(c);
    store.SetBalance(Id(1), Balance{150, 0});
    StartGame();
    const size_t mark = transport.sent.size();
    EXPECT_FALSE(Chaal(1, "2"));
    EXPECT_EQ(transport.sent.back().message["popupMessageBody"], "The stake cannot be raised above the chaal limit.");
    ASSERT_TRUE(Act(1, "view_cards"));  // a seen chaal costs 200 of the 50 left
    EXPECT_FALSE(Chaal(1));
    EXPECT_EQ(transport.sent.back().to, Id(1));
    EXPECT_EQ(transport.sent.back().message["popupMessageBody"], "You do not have enough chips for this stake.");
    EXPECT_EQ(Kinds(Id(0), mark), (std::vector<std::string>{"view_cards", "active_users_on_table"}));
}

TEST_F(TableGameTest, BlindStakesStopAtMaxBlind) {
    TableConfig c = Config();
    c.maxBlind = 1;
    Open(c);
    StartGame();
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Chaal(0));
    EXPECT_FALSE(Chaal(1));  // must look first
    ASSERT_TRUE(Act(1, "view_cards"));
    EXPECT_TRUE(Chaal(1));
}

TEST_F(TableGameTest, RaiseDoublesTheStakeWithinTheChaalLimit) {
    TableConfig c = Config();
    c.chaalAmountLimit = 200;
    Open(c);
    StartGame();
    ASSERT_TRUE(Chaal(1, "2"));  // stake 200
    EXPECT_EQ((*Last("p0", "user_turn"))["response"][0]["amount"], "200");
    EXPECT_FALSE(Chaal(0, "2"));  // 400 would pass the limit
    ASSERT_TRUE(Act(0, "view_cards"));
    ASSERT_TRUE(Chaal(0));  // seen pays twice the stake
    EXPECT_EQ((*Last("p1", "play_chaal"))["response"][0]["amount"], "400");
    EXPECT_EQ(table->Round().stake, 200);
}

TEST_F(TableGameTest, ChatAndGiftsGoToEveryone) {
    Open(Config());
    ASSERT_TRUE(Act(0, "send_message", R"({"playerId":"p0","messages":"hello"})"));
    const auto& chat = (*Last("p1", "send_message"))["response"][0];
    EXPECT_EQ(chat["playerId"], "p0");
    EXPECT_EQ(chat["messages"], "hello");
    const std::string longest(TableRequests::MAX_CHAT_BYTES, 'x');  // the most a line may hold
    ASSERT_TRUE(Act(0, "send_message", R"({"playerId":"p0","messages":")" + longest + "\"}"));
    EXPECT_EQ((*Last("p1", "send_message"))["response"][0]["messages"], longest);
    ASSERT_TRUE(Act(1, "send_items", R"({"type":"local","firstPerson":"p1","secondPerson":"p1","itemNumber":"kiss"})"));
    EXPECT_EQ((*Last("p0", "send_items"))["response"][0]["itemNumber"], "kiss");
    EXPECT_NE(Last("p1", "send_items"), nullptr);
}

TEST_F(TableGameTest, OutOfChipsLeavesAtTheDeal) {
    Open(Config(), {}, 3);
    store.SetBalance("p2", Balance{50, 0});
    clock.Advance(table->Config().startDelay);
    EXPECT_NE(Last("p2", "outoff_chips"), nullptr);
    EXPECT_EQ((*Last("p0", "leave_table"))["response"][0]["playerId"], "p2");
    EXPECT_FALSE(table->IsSeated("p2"));
    EXPECT_EQ((*Last("p0", "start_game"))["response"].size(), 2u);
}

TEST_F(TableGameTest, MaintenanceFinishesTheGameThenSendsEveryoneAway) {
    Open(Config());
    StartGame();
    table->SetMaintenance(true);
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Act(0, "pack"));
    for (int i = 0; i < 2; ++i) {
        const auto* leave = Last(Id(i), "leave_table");
        ASSERT_NE(leave, nullptr);
        EXPECT_EQ((*leave)["response"][0]["MMmode"], 1);
    }
    EXPECT_EQ(table->SeatedCount(), 0);
    EXPECT_FALSE(table->Join(Info(0)));
}

TEST_F(TableGameTest, VariationChosenByTheDealerOrAtRandomAfterTheTimeOut) {
    TableConfig c = TableConfig::ForType("variation_limit", 100);
    c.botsEnabled = false;
    Open(c, {H("AH 9S 9D"), H("2C 5D 8S")});
    clock.Advance(c.startDelay);
    ASSERT_EQ(table->Phase(), RoundPhase::ChoosingVariation);
    EXPECT_EQ((*Last("p1", "select_variations"))["response"][0]["playerId"], "p0");
    EXPECT_EQ((*Last("p1", "select_variations"))["response"][0]["variation"], "1");
    EXPECT_FALSE(Act(1, "set_variations", R"({"var_type":"AK47"})"));  // not the dealer
    EXPECT_FALSE(Act(0, "set_variations", R"({"var_type":"poker"})"));
    ASSERT_TRUE(Act(0, "set_variations", R"({"var_type":"AK47"})"));
    EXPECT_EQ((*Last("p1", "set_variations"))["response"][0]["var_type"], "AK47");
    ASSERT_EQ(table->Phase(), RoundPhase::Betting);
    ASSERT_TRUE(Act(1, "view_cards"));
    const auto& var = (*Last("p1", "view_cards_var"))["response"][0]["cards"];
    EXPECT_TRUE(var[0].contains("var"));  // the ace is wild
    EXPECT_FALSE(var[1].contains("var"));
    EXPECT_EQ(Last("p0", "view_cards_var"), nullptr);
    // Next game: nobody chooses in time.
    ASSERT_TRUE(Act(1, "pack"));
    NextGame();
    ASSERT_EQ(table->Phase(), RoundPhase::ChoosingVariation);
    ExpireDeadline();
    EXPECT_EQ(table->Phase(), RoundPhase::Betting);
    EXPECT_NE(table->Round().variation, Variation::None);
}

TEST_F(TableGameTest, OlcRoundPaysPrizesToTheBiggestWinners) {
    TableConfig c = TableConfig::ForType("OLC", 1000);
    c.botsEnabled = false;
    c.olcGamesPerRound = 2;
    c.olcPrizes = {700, 300};
    Open(c, {}, 2);
    StartGame();
    ASSERT_TRUE(Act(1, "pack"));  // p0 +1000
    EXPECT_EQ(Last("p0", "OLC_winning_amount"), nullptr);
    NextGame();
    ASSERT_TRUE(Chaal(0));
    ASSERT_TRUE(Act(1, "pack"));  // p0 +1000 again; p1 is behind and wins nothing
    const auto* olc = Last("p1", "OLC_winning_amount");
    ASSERT_NE(olc, nullptr);
    ASSERT_EQ((*olc)["response"].size(), 1u);
    EXPECT_EQ((*olc)["response"][0]["playerId"], "p0");
    EXPECT_EQ((*olc)["response"][0]["amount"], "700");
    EXPECT_EQ((*olc)["response"][0]["facebook"], "false");
    EXPECT_EQ(Chips(0), START_CHIPS + 2000 + 700);
    EXPECT_EQ(Chips(1), START_CHIPS - 2000);
}

TEST_F(TableGameTest, PrivateTableInfoCarriesTheCode) {
    TableConfig c = TableConfig::ForType("private", 500);
    c.privateTableCode = "AB12CD";
    Open(c, {}, 1);
    const auto& info = (*Last("p0", "get_table_info"))["response"][0];
    EXPECT_EQ(info["private_table_code"], "AB12CD");
    EXPECT_EQ(info["type"], "private");
}

}  // namespace
}  // namespace tp::server::testing

namespace tp::server::testing {
namespace {

TEST_F(TableGameTest, LateJoinerWhoCannotPayTheBootIsNotDealtIn) {
    TableConfig c = TableConfig::ForType("variation_limit", 100);
    c.botsEnabled = false;
    Open(c);
    clock.Advance(c.startDelay);
    ASSERT_EQ(table->Phase(), RoundPhase::ChoosingVariation);
    store.SetBalance("p2", Balance{50, 0});
    ASSERT_TRUE(table->Join(Info(2)));
    ASSERT_TRUE(Act(0, "set_variations", R"({"var_type":"muflis"})"));
    EXPECT_EQ((*Last("p2", "start_game"))["response"].size(), 2u);
    EXPECT_FALSE(table->SeatList()[2]->inGame);
}

}  // namespace
}  // namespace tp::server::testing

namespace tp::server::testing {
namespace {

struct VariationShow {
    const char* variation;
    const char* askerHand;  // p1, who asks for the show
    const char* otherHand;  // p0
    const char* winner;
    const char* winnerHand;
    std::array<bool, 3> askerJokers;
};

class VariationShowTest : public TableFixture, public ::testing::WithParamInterface<VariationShow> {};

TEST_P(VariationShowTest, ShowDownRanksByTheVariationAndMarksTheJokers) {
    const auto& v = GetParam();
    TableConfig c = TableConfig::ForType("variation_limit", 100);
    c.botsEnabled = false;
    Open(c, {H(v.askerHand), H(v.otherHand)});
    clock.Advance(c.startDelay);
    ASSERT_TRUE(Act(0, "set_variations", std::string(R"({"var_type":")") + v.variation + "\"}"));
    ASSERT_TRUE(Act(1, "user_show"));
    const auto& show = (*Last("p0", "user_show"))["response"];
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(show[0]["cards"][k].contains("var"), v.askerJokers[k]) << k;
    const auto& card = (*Last("p0", "user_winner_card"))["response"][0];
    EXPECT_EQ(card["playerId"], v.winner);
    EXPECT_EQ(card["msg"], v.winnerHand);
}

INSTANTIATE_TEST_SUITE_P(
    Variations, VariationShowTest,
    ::testing::Values(VariationShow{"AK47", "AH 9S 9D", "QH JH 10H", "p1", "Trail", {true, false, false}},
                      VariationShow{"muflis", "2H 5S 9D", "AH AS AD", "p1", "High Card", {false, false, false}},
                      VariationShow{"LowJoker", "2S 9H JD", "3C 9D JS", "p0", "Sequence", {true, false, false}},
                      VariationShow{"HighJoker", "3S 3H 9D", "2C 5D 8S", "p1", "Trail", {false, false, true}}));

}  // namespace
}  // namespace tp::server::testing

namespace tp::server::testing {
namespace {

TEST_F(TableGameTest, A23PlacementIsATableSetting) {
    for (auto placement : {A23Placement::Second, A23Placement::Lowest}) {
        TableConfig c = Config();
        c.a23 = placement;
        Open(c, {H("AC 2S 3D"), H("2H 3C 4S")});
        StartGame();
        ASSERT_TRUE(Act(1, "user_show"));
        EXPECT_EQ((*Last("p0", "user_winner"))["response"][0]["playerId"],
                  placement == A23Placement::Second ? "p1" : "p0");
    }
}

TEST_F(TableGameTest, APartyLeavingAPendingSideShowEndsItAndPlayGoesOn) {
    for (int leaver : {1, 2}) {  // the asked player, then the asker
        SCOPED_TRACE(leaver);
        Open(Config(), {}, 3);
        StartGame();
        ASSERT_TRUE(Act(1, "view_cards"));
        ASSERT_TRUE(Chaal(1));
        ASSERT_TRUE(Act(2, "view_cards"));
        ASSERT_TRUE(Act(2, "side_show"));
        ASSERT_TRUE(Act(leaver, "leave_table"));
        EXPECT_EQ(table->Phase(), RoundPhase::Betting);
        EXPECT_EQ(TurnSeat(), 0);
        EXPECT_FALSE(Act(leaver == 1 ? 2 : 1, "side_show_accept"));
        ExpireDeadline();  // p0 times out and packs: the one left wins
        const int winner = leaver == 1 ? 2 : 1;
        EXPECT_EQ((*Last("p0", "user_winner"))["response"][0]["playerId"], Id(winner));
        EXPECT_TRUE(store.OpenPots().empty());
        EXPECT_EQ(store.TotalChips(), 3 * START_CHIPS);
    }
}

}  // namespace
}  // namespace tp::server::testing
