/*
 * Plays whole games on real tables under a manual clock and checks what comes out of them. The
 * first test seats a scripted human among bots, lets the transport record everything sent, and
 * only after the games passes each message to CheckMessage, which holds it against the catalogue
 * of keys and notes its kind. Once all table types have been played, each kind in the catalogue
 * must have been noted. The second test seats only bots at four tables that share one clock and
 * one store, and compares the store's chip total with its starting value after every clock step.
 */
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/BotPool.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/Table.h"

#include "TableFixture.h"

#include <map>
#include <random>
#include <set>

namespace tp::server::testing {
namespace {

using json = nlohmann::json;

// Required in each entry of a kind whose seatUpdate is true. The set is a minimum: a further key
// in an entry passes as long as its value has the right type.
const std::set<std::string> SEAT_KEYS = {
    "playerId", "maxBlind", "forceDeduct", "maxTimer", "variation", "forcesideshow", "position", "sittingTable",
    "isActive", "isBlind",  "dealer",      "turn",     "name",      "tempname",      "facebook", "profile"};

// What one kind must carry. For user_show each entry needs the seat keys and cards, while
// totalAmount, amount and blind are asked of entry 0 alone.
struct Expected {
    bool seatUpdate;                   // every entry carries the seat keys
    std::set<std::string> everyEntry;  // keys every entry carries
    std::set<std::string> firstEntry;  // keys the first entry carries besides
};

// The keys the client reads, per message kind.
const std::map<std::string, Expected>& Catalogue() {
    // A row works both ways: a kind sent without a row fails in CheckMessage, and a row whose kind
    // is never sent fails at the end of the catalogue test. A new row therefore needs a game below
    // that brings the message about.
    static const std::map<std::string, Expected> table = {
        {"get_table_info",
         {false, {"type", "var_type", "bootedAmountChips", "chaalAmountLimit", "tableAmountLimit", "totalAmount"}, {}}},
        {"new_players_connected",
         {true,
          {"turn", "timer", "isBlind", "blind", "cards", "preAmount", "force", "sideShow", "sstimer", "ssmaxTimer",
           "name", "facebook", "tempname", "chips", "amount"},
          {}}},
        {"start_game", {true, {"totalAmount", "amount", "chips"}, {}}},
        {"user_turn", {true, {"amount", "chips"}, {}}},
        {"view_cards", {true, {"amount", "chips", "forcesideshow", "forceDeduct"}, {}}},
        {"view_cards_var", {true, {"cards"}, {}}},
        {"play_chaal", {true, {"totalAmount", "amount", "blind", "chips"}, {}}},
        {"pack", {true, {}, {}}},
        {"side_show", {true, {}, {"totalAmount", "amount", "blind", "name", "facebook", "tempname"}}},
        {"side_show_accept", {true, {}, {}}},
        {"side_show_decline", {true, {}, {}}},
        {"side_show_winner", {true, {}, {}}},
        {"force_side_show", {true, {}, {"totalAmount", "amount", "blind"}}},
        {"force_side_show_winner", {true, {}, {}}},
        {"active_users_on_table", {false, {"playerId", "position", "isBlind", "isActive"}, {}}},
        {"pot_limit_over", {true, {"cards"}, {}}},
        {"user_show", {true, {"cards"}, {"totalAmount", "amount", "blind"}}},
        {"user_winner_card", {true, {"msg"}, {}}},
        {"user_winner", {true, {"totalAmount", "chips"}, {}}},
        {"OLC_winning_amount", {false, {"playerId", "amount", "name", "facebook", "tempname"}, {}}},
        {"game_finished", {true, {"chips"}, {}}},
        {"select_variations", {true, {}, {}}},
        {"set_variations", {false, {"var_type"}, {}}},
        {"send_message", {false, {"playerId", "messages"}, {}}},
        {"send_items", {false, {"type", "firstPerson", "secondPerson", "itemNumber"}, {}}},
        {"leave_table", {true, {}, {}}},
        {"outoff_chips", {true, {}, {}}},
    };
    return table;
}

// Where another player's cards may reach a client: show-downs, and the side shows it is a party of.
const std::set<std::string> REVEALING = {"user_show", "pot_limit_over", "side_show_accept", "force_side_show"};

// `to` is the recipient, which decides whose cards may appear. A failed ASSERT leaves only this
// function, so the caller has to look for a fatal failure itself.
void CheckMessage(const std::string& to, const json& m, std::set<std::string>& seen) {
    ASSERT_TRUE(m.is_object());
    for (const char* key : {"status", "responseMessage", "popupMessageTitle", "popupMessageBody"}) {
        // contains comes first because operator[] on a const json object requires the key to
        // exist.
        ASSERT_TRUE(m.contains(key) && m[key].is_string()) << key << " in " << m.dump();
    }
    ASSERT_TRUE(m["response"].is_array());
    const std::string kind = m["responseMessage"];
    if (m["status"] == "error") {
        // A refusal names the refused event and carries no entry that a handler could apply.
        EXPECT_TRUE(Table::IsPlayerEvent(kind)) << kind;
        EXPECT_TRUE(m["response"].empty()) << kind;
        EXPECT_FALSE(m["popupMessageBody"].get<std::string>().empty()) << kind;
        // The prefix keeps a refusal from counting as the kind itself: a refused side_show is
        // noted as "refused side_show" and leaves side_show still to be seen.
        seen.insert("refused " + kind);
        return;
    }
    ASSERT_EQ(m["status"], "success") << kind;
    seen.insert(kind);
    auto it = Catalogue().find(kind);
    ASSERT_NE(it, Catalogue().end()) << kind;
    const auto& expected = it->second;
    // With no entries the loop below would check nothing and the message would pass unexamined.
    ASSERT_FALSE(m["response"].empty()) << kind;
    for (size_t i = 0; i < m["response"].size(); ++i) {
        const json& e = m["response"][i];
        ASSERT_TRUE(e.is_object());
        for (const auto& [key, value] : e.items()) {
            if (key == "cards") {
                ASSERT_TRUE(value.is_array()) << kind;
                // A hand is either withheld as an empty array or shown whole; one or two cards
                // would be an error.
                ASSERT_TRUE(value.empty() || value.size() == 3) << kind;
                for (const auto& card : value) {
                    ASSERT_TRUE(Card::FromJson(card).has_value()) << card.dump();
                }
                // An entry with cards but no playerId yields "", which differs from the recipient,
                // so it is held to the strict rule for another player's hand.
                if (!value.empty() && e.value("playerId", "") != to) {
                    EXPECT_TRUE(REVEALING.count(kind)) << "another player's cards in " << kind;
                    if (kind == "side_show_accept" || kind == "force_side_show") {
                        const auto& parties = m["response"];
                        // The first two entries are the two parties of the side show. The other
                        // revealing kinds, user_show and pot_limit_over, may show hands to anyone
                        // at the table.
                        EXPECT_TRUE(parties[0]["playerId"] == to || parties[1]["playerId"] == to)
                            << kind << " cards reached a player outside the side show";
                    }
                }
            } else if (key == "MMmode") {
                ASSERT_TRUE(value.is_number()) << kind;
            } else {
                // Amounts count as strings too: chips sent as the number 400 fails here, "400"
                // passes.
                ASSERT_TRUE(value.is_string()) << key << " in " << kind;
            }
        }
        if (expected.seatUpdate) {
            for (const auto& key : SEAT_KEYS)
                EXPECT_TRUE(e.contains(key)) << key << " in " << kind;
        }
        for (const auto& key : expected.everyEntry)
            EXPECT_TRUE(e.contains(key)) << key << " in " << kind;
        if (i == 0) {
            for (const auto& key : expected.firstEntry)
                EXPECT_TRUE(e.contains(key)) << key << " in " << kind;
        }
    }
}

// Stores a balance under each id it returns, so the profiles and the store given to the table must
// stay together.
std::vector<PlayerInfo> Bots(MemoryBalanceStore& store, int count, int64_t chips) {
    std::vector<PlayerInfo> bots;
    for (int i = 0; i < count; ++i) {
        bots.push_back(PlayerInfo{"bot" + std::to_string(i), "Bot " + std::to_string(i), "-1", "", false});
        store.SetBalance(bots.back().playerId, Balance{chips, 3});
    }
    return bots;
}

// One human plays among bots by a simple script; every message any human receives is checked.
TEST(TableCatalogueTest, EveryMessageCarriesTheKeysAndTypesTheClientReads) {
    // Outlives the loop over types, so a kind needs to turn up on just one of the three tables.
    std::set<std::string> seenKinds;
    for (const char* type : {"variation_limit", "OLC", "limit"}) {
        SCOPED_TRACE(type);
        ManualClock clock;
        RecordingTransport transport;
        MemoryBalanceStore store;
        ShuffledDeckSource deck(5);
        BotPool pool(Bots(store, 8, 1'000'000));
        TableConfig config = TableConfig::ForType(type, std::string(type) == "OLC" ? 1000 : 100);
        config.olcGamesPerRound = 3;
        // 4,000 chips at boot 100 and 40,000 at boot 1000. The catalogue needs a pot_limit_over
        // from at least one table.
        config.tableAmountLimit = config.bootAmount * 40;
        config.botFillTo = 5;
        Table table("t", config, TableServices{clock, transport, store, deck, nullptr, &pool, 3});
        store.SetBalance("me", Balance{100'000'000, 50});
        // One and a half boots, 150 at boot 100 or 1,500 at boot 1000: enough for one boot but not
        // for a second.
        store.SetBalance("poor", Balance{config.bootAmount * 3 / 2, 0});
        ASSERT_TRUE(table.Join(PlayerInfo{"me", "Me", "-1", "", false}));
        ASSERT_TRUE(table.Join(PlayerInfo{"poor", "Poor", "-1", "", false}));
        // The standard fixes the output of mt19937 for a given seed, so the script draws the same
        // numbers on each run.
        std::mt19937 rng(9);
        bool chatted = false;
        // The step limit ends a run in which timers still fire but games no longer finish; the
        // count after the loop then reports it.
        for (int step = 0; step < 40000 && table.GamesPlayed() < 60; ++step) {
            ASSERT_TRUE(clock.RunNext());
            const auto& round = table.Round();
            const int me = [&] {
                for (int s = 0; s < SEAT_COUNT; ++s) {
                    if (table.SeatList()[static_cast<size_t>(s)] &&
                        table.SeatList()[static_cast<size_t>(s)]->info.playerId == "me")
                        return s;
                }
                return -1;
            }();
            ASSERT_GE(me, 0);
            if (!chatted) {
                // The items are sent only once the chat message is accepted. If either is refused,
                // both are tried again at the next step.
                chatted = table.HandleEvent("me", "send_message", R"({"playerId":"me","messages":"hi"})") &&
                          table.HandleEvent("me", "send_items",
                                            R"({"type":"nonlocal","firstPerson":"me",)"
                                            R"("secondPerson":"me","itemNumber":"3"})");
            }
            if (round.phase == RoundPhase::ChoosingVariation && round.chooser == me) {
                table.HandleEvent("me", "set_variations", R"({"var_type":"LowJoker"})");
            }
            if (round.phase == RoundPhase::SideShow && round.asked == me) {
                // An odd draw accepts and an even one declines, as both answers have to appear
                // among the messages.
                table.HandleEvent("me", rng() % 2 ? "side_show_accept" : "side_show_decline", "");
            }
            if (round.phase == RoundPhase::Betting && round.turn == me) {
                // Of the draws 0 to 9, 0 to 2 look at the cards, 3 to 5 ask for one of the shows,
                // 6 plays with multiplier 2 and 7 to 9 with multiplier 1. Results are ignored,
                // since a refusal is an acceptable outcome here.
                const int r = static_cast<int>(rng() % 10);
                if (r < 3) table.HandleEvent("me", "view_cards", "");
                if (r == 3) table.HandleEvent("me", "side_show", "");
                if (r == 4) table.HandleEvent("me", "force_side_show", "");
                if (r == 5) table.HandleEvent("me", "user_show", "");
                // Asks the table afresh, because a show may have ended the turn or the betting. If
                // the turn is still ours, as after viewing cards or a refused show, the chaal
                // moves the game on.
                if (table.Round().turn == me && table.Round().phase == RoundPhase::Betting) {
                    table.HandleEvent("me", "play_chaal", r == 6 ? R"({"multiplier":"2"})" : R"({"multiplier":"1"})");
                }
            }
        }
        EXPECT_GE(table.GamesPlayed(), 60u);
        // Done before the messages are read, so those about leaving are checked as well.
        table.HandleEvent("me", "leave_table", "");
        for (const auto& sent : transport.sent) {
            CheckMessage(sent.to, sent.message, seenKinds);
            // Stops at the first badly formed message; without this the loop would go on after the
            // helper's early return.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // Every kind of the catalogue turned up at least once.
    for (const auto& [kind, expected] : Catalogue()) {
        EXPECT_TRUE(seenKinds.count(kind)) << kind << " never sent";
    }
}

// Bot-only tables play 10,000 games: chips are conserved and no balance ever goes negative.
TEST(TableSimulationTest, TenThousandBotGamesConserveChips) {
    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    ShuffledDeckSource deck(42);
    std::vector<std::unique_ptr<Table>> tables;
    // Runs on across the tables so that no two bots share an id, and with it a balance, in the
    // common store.
    int botNumber = 0;
    for (const char* type : {"limit", "nolimit", "variation_limit", "variation_nolimit"}) {
        TableConfig config = TableConfig::ForType(type, 100);
        // No human ever sits at these tables, and the games must go on regardless.
        config.botsStayWithoutHumans = true;
        // Held by pointer so that a table keeps its address when the vector grows. With five seats
        // to a table, the last service value is 1, 6, 11 and 16.
        tables.push_back(std::make_unique<Table>(
            std::string("sim-") + type, config,
            TableServices{clock, transport, store, deck, nullptr, nullptr, static_cast<uint64_t>(botNumber + 1)}));
        for (int i = 0; i < SEAT_COUNT; ++i, ++botNumber) {
            PlayerInfo bot{"b" + std::to_string(botNumber), "Bot", "-1", "", false};
            // A few bots are short of chips so that some run out.
            store.SetBalance(bot.playerId, Balance{i == 4 ? 1000 : 2'000'000, 2});
            ASSERT_TRUE(tables.back()->SeatBot(bot));
        }
    }
    // Taken before the first clock step. With five seats to a table it is 4 × (4 × 2,000,000 +
    // 1,000) = 32,004,000.
    const int64_t total = store.TotalChips();
    uint64_t games = 0;
    while (games < 10000) {
        ASSERT_TRUE(clock.RunNext()) << "tables stalled after " << games << " games";
        // GamesPlayed is a running count for each table, so the sum starts from zero at each step.
        // The 10,000 games are a total and may be spread unevenly over the tables.
        games = 0;
        for (const auto& t : tables)
            games += t->GamesPlayed();
        // Checked in the middle of games too, so the total has to include stakes that have left a
        // balance and are not yet paid out. A loss shows at the step that caused it.
        ASSERT_EQ(store.TotalChips(), total);
    }
    for (int i = 0; i < botNumber; ++i) {
        auto balance = store.Get("b" + std::to_string(i));
        EXPECT_GE(balance->chips, 0);
        EXPECT_GE(balance->credits, 0);
    }
    EXPECT_TRUE(transport.sent.empty());  // bots are told nothing
}

}  // namespace
}  // namespace tp::server::testing
