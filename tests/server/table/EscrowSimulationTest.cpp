// Tables of bots and one person each play 10,000 games on the virtual clock while the people also spin slots and
// buy chips, and the store answers the tables' changes late, in order, as the server's writer does. The chips in
// balances plus escrow change only by what the house pays or takes.
#include "server/rules/ShuffledDeckSource.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tp::server::testing {
namespace {

class CountingTransport : public TableTransport {
public:
    void Send(const std::string&, const nlohmann::json&) override { ++sent; }
    size_t sent = 0;
};

// The in-memory store, noting the prizes the house pays when they commit and the stakes it refuses.
class HouseStore : public MemoryBalanceStore {
public:
    void Stake(const PotEntry& stake, Done done) override {
        MemoryBalanceStore::Stake(stake, [this, done = std::move(done)](bool committed) {
            if (!committed) ++stakesRefused;
            done(committed);
        });
    }
    void Settle(const GameSettlement& settlement, Done done) override {
        int64_t prizes = 0;
        if (settlement.potId.find("/olc/") != std::string::npos) {
            for (const auto& change : settlement.changes)
                prizes += change.chips;
        }
        MemoryBalanceStore::Settle(settlement, [this, prizes, done = std::move(done)](bool committed) {
            if (committed) housePaid += prizes;
            done(committed);
        });
    }
    int64_t housePaid = 0;
    int stakesRefused = 0;
};

int SeatOf(const Table& table, const std::string& playerId) {
    for (int s = 0; s < SEAT_COUNT; ++s) {
        if (table.SeatList()[static_cast<size_t>(s)] &&
            table.SeatList()[static_cast<size_t>(s)]->info.playerId == playerId)
            return s;
    }
    return -1;
}

int64_t PotOf(const Table& table) {
    int64_t chips = 0;
    for (const auto& entry : table.RunningPot())
        chips += entry.chips;
    return chips;
}

TEST(EscrowSimulationTest, TenThousandGamesWithPeopleSpendingWhileSeatedConserveChips) {
    constexpr int64_t BOOT = 100;
    ManualClock clock;
    CountingTransport transport;
    HouseStore store;
    ShuffledDeckSource deck(7);
    std::mt19937_64 random(11);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };

    std::vector<std::unique_ptr<Table>> tables;
    std::vector<PlayerInfo> people;
    int bots = 0;
    for (const char* type : {"limit", "nolimit", "variation_limit", "OLC"}) {
        TableConfig config = TableConfig::ForType(type, BOOT);
        config.botsStayWithoutHumans = true;
        tables.push_back(std::make_unique<Table>(
            std::string("sim-") + type, config,
            TableServices{clock, transport, store, deck, nullptr, nullptr, static_cast<uint64_t>(tables.size() + 1)}));
        for (int i = 0; i < 3; ++i, ++bots) {
            PlayerInfo bot{"b" + std::to_string(bots), "Bot", "-1", "", false};
            store.SetBalance(bot.playerId, Balance{i == 2 ? 1500 : 2'000'000, 2});
            ASSERT_TRUE(tables.back()->SeatBot(bot));
        }
        people.push_back(PlayerInfo{"h" + std::to_string(people.size()), "Person", "-1", "", false});
        store.SetBalance(people.back().playerId, Balance{20'000, 3});
        ASSERT_TRUE(tables.back()->Join(people.back()));
    }
    store.SetDeferred(true);
    const int64_t start = store.TotalChips();
    int64_t houseTaken = 0;  // slots losses minus slots wins and chips bought

    auto play = [&](Table& table, const std::string& id) {
        const int seat = SeatOf(table, id);
        const auto& round = table.Round();
        if (round.phase == RoundPhase::SideShow && round.asked == seat) {
            table.HandleEvent(id, chance(50) ? "side_show_accept" : "side_show_decline", "");
            return;
        }
        if (round.phase != RoundPhase::Betting || round.turn != seat || chance(10)) return;  // sometimes times out
        static const char* const EVENTS[] = {"view_cards", "play_chaal", "play_chaal",      "pack",
                                             "user_show",  "side_show",  "force_side_show", "leave_table"};
        const std::string event = EVENTS[random() % std::size(EVENTS)];
        table.HandleEvent(
            id, event, event == "play_chaal" ? (chance(30) ? R"({"multiplier":"2"})" : R"({"multiplier":"1"})") : "");
    };
    auto spend = [&](const std::string& id) {
        const int64_t free = store.Get(id)->chips;
        if (free <= 0) return;
        // A spin of everything now and then: the stakes still on their way must then be refused.
        const int64_t bet = chance(25) ? free : 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(free));
        const int64_t win = chance(70) ? 0 : bet * (chance(70) ? 2 : 5);
        ASSERT_TRUE(store.Adjust(id, win - bet, 0));
        houseTaken += bet - win;
    };

    uint64_t games = 0;
    for (int step = 0; games < 10000; ++step) {
        // With no timer due the tables wait for the store.
        if (!clock.RunNext()) {
            ASSERT_GT(store.Pending(), 0u) << "tables stalled after " << games << " games";
            store.CommitPending();
        }
        for (size_t t = 0; t < tables.size(); ++t) {
            Table& table = *tables[t];
            const std::string& id = people[t].playerId;
            if (!table.IsSeated(id)) {
                if (store.Get(id)->chips < 20 * BOOT) {
                    ASSERT_TRUE(store.Adjust(id, 50'000, 0));  // a store deal
                    houseTaken -= 50'000;
                }
                table.Join(people[t]);
                continue;
            }
            play(table, id);
            if (chance(12)) spend(id);
        }
        if (chance(40)) {
            store.CommitPending();
            // Every chip a table counts in its pot is in the escrow, and the escrow holds nothing else.
            int64_t pots = 0;
            for (const auto& table : tables) {
                pots += PotOf(*table);
                if (table->Round().Running()) {
                    ASSERT_EQ(PotOf(*table), table->Round().pot) << table->Id();
                }
            }
            ASSERT_EQ(store.EscrowChips(), pots) << "at step " << step;
        }
        ASSERT_EQ(store.TotalChips() + houseTaken - store.housePaid, start) << "at step " << step;
        games = 0;
        for (const auto& table : tables)
            games += table->GamesPlayed();
    }
    store.CommitPending();
    for (int i = 0; i < bots; ++i)
        EXPECT_GE(store.Get("b" + std::to_string(i))->chips, 0);
    // The run reached what it is about: prizes paid, and stakes refused after the tables took them.
    EXPECT_GT(store.housePaid, 0);
    EXPECT_GT(store.stakesRefused, 0);
}

}  // namespace
}  // namespace tp::server::testing
