#include "server/table/LiveTableDirectory.h"

#include "TableFixture.h"
#include "server/db/TableRegistry.h"
#include "server/table/TableManager.h"

#include <map>

namespace tp::server::testing {
namespace {

class MemoryRegistry : public TableRegistry {
public:
    bool UpsertTable(const TableRow& row) override {
        rows[row.tbid] = row;
        return true;
    }
    bool RemoveTable(const std::string& tbid) override { return rows.erase(tbid) > 0; }
    bool ClearTables() override {
        rows.clear();
        return true;
    }
    std::vector<TableRow> ListTables() override {
        std::vector<TableRow> out;
        for (const auto& [id, row] : rows)
            out.push_back(row);
        return out;
    }
    std::map<std::string, TableRow> rows;
};

class LiveTableDirectoryTest : public ::testing::Test {
protected:
    LiveTableDirectoryTest()
        : manager(clock, transport, store, deck, nullptr,
                  [](const std::string& type, int64_t boot) {
                      TableConfig c = TableConfig::ForType(type, boot);
                      c.botsEnabled = false;
                      return c;
                  }),
          directory(manager, clock, "tables.example", "wss", Accounts(), &registry, RESERVATION) {
        directory.SetPort("9001");
        for (int i = 0; i < 12; ++i)
            store.SetBalance(Id(i), Balance{100000, 0});
    }
    static constexpr double RESERVATION = 60;
    static std::string Id(int i) { return "p" + std::to_string(i); }
    TableManager::AccountLookup Accounts() {
        return [this](const std::string& id) -> std::optional<PlayerInfo> {
            if (!store.Get(id)) return std::nullopt;
            return PlayerInfo{id, "N", "-1", "", false};
        };
    }

    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    FixedDeckSource deck{{}};
    TableManager manager;
    MemoryRegistry registry;
    LiveTableDirectory directory;
};

TEST_F(LiveTableDirectoryTest, FoundSeatsAreRealTablesAndReservedUntilThePlayerSitsOrTheyLapse) {
    auto first = directory.FindTable(Id(0), "limit", 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->host, "tables.example");
    EXPECT_EQ(first->port, "9001");
    EXPECT_EQ(first->proto, "wss");
    EXPECT_EQ(first->type, "limit");
    EXPECT_EQ(first->bootAmount, 1000);
    ASSERT_NE(manager.ById(first->tbid), nullptr);
    EXPECT_TRUE(directory.Assigned(Id(0), first->tbid));
    EXPECT_FALSE(directory.Assigned(Id(0), "other"));
    EXPECT_FALSE(directory.Assigned(Id(1), first->tbid));
    // Five players who asked fill the table before any of them sits; the sixth gets another one.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(directory.FindTable(Id(i), "limit", 1000)->tbid, first->tbid);
    auto sixth = directory.FindTable(Id(5), "limit", 1000);
    EXPECT_NE(sixth->tbid, first->tbid);
    EXPECT_EQ(registry.rows.at(first->tbid).players, 5);
    // Asking again keeps one's own place.
    EXPECT_EQ(directory.FindTable(Id(2), "limit", 1000)->tbid, first->tbid);
    // A reservation lapses: the seat is free again, and the late player may not sit on it.
    clock.Advance(RESERVATION + 1);
    EXPECT_FALSE(directory.Assigned(Id(4), first->tbid));
    EXPECT_EQ(directory.FindTable(Id(6), "limit", 1000)->tbid, first->tbid);
}

TEST_F(LiveTableDirectoryTest, TheHeldSeatIsWhatLoginAndFindTableAnswer) {
    auto found = directory.FindTable(Id(0), "nolimit", 5000);
    EXPECT_FALSE(directory.SeatOf(Id(0)));  // a reservation alone is no seat
    ASSERT_TRUE(directory.Seat(Id(0), found->tbid));
    EXPECT_FALSE(directory.Assigned(Id(0), found->tbid));  // used up
    ASSERT_TRUE(directory.SeatOf(Id(0)));
    EXPECT_EQ(directory.SeatOf(Id(0))->tbid, found->tbid);
    // Whatever kind the player asks for next, the seat still held comes first.
    EXPECT_EQ(directory.FindTable(Id(0), "limit", 1000)->tbid, found->tbid);
    EXPECT_FALSE(directory.Seat("ghost", found->tbid));
    EXPECT_FALSE(directory.Seat(Id(1), "no-such-table"));
}

TEST_F(LiveTableDirectoryTest, PrivateTablesAreReachedByTheirCodeWhileTheyHaveRoom) {
    auto made = directory.FindTable(Id(0), "private", 1000);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->privateCode.size(), 6u);
    EXPECT_EQ(directory.Table(made->tbid)->privateCode, made->privateCode);
    // A private table is never handed out by kind.
    EXPECT_NE(directory.FindTable(Id(1), "private", 1000)->tbid, made->tbid);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(directory.JoinPrivate(Id(i), made->privateCode)->tbid, made->tbid);
    EXPECT_FALSE(directory.JoinPrivate(Id(6), made->privateCode));  // full
    EXPECT_FALSE(directory.JoinPrivate(Id(7), "ZZZZZ1"));
}

// The reservations are indexed by table and by expiry: each change of them and of the seats shows in the choice
// of table and, by the next Refresh, in the registry.
TEST_F(LiveTableDirectoryTest, ReservationsCountWhileTheyHoldAndTheRegistryFollowsEveryChange) {
    const std::string b = manager.OpenTable("limit", 1000).Id();
    const std::string a = manager.OpenTable("limit", 1000).Id();
    for (int i : {0, 1, 2})
        ASSERT_TRUE(directory.Seat(Id(i), a));
    ASSERT_TRUE(directory.Seat(Id(3), b));
    // The fullest first, reservations included: two fill `a`, the next goes to `b`.
    EXPECT_EQ(directory.FindTable(Id(4), "limit", 1000)->tbid, a);
    EXPECT_EQ(directory.FindTable(Id(5), "limit", 1000)->tbid, a);
    EXPECT_EQ(directory.FindTable(Id(6), "limit", 1000)->tbid, b);
    directory.Refresh();
    EXPECT_EQ(registry.rows.at(a).players, 5);
    EXPECT_EQ(registry.rows.at(b).players, 2);

    // Lapsed reservations stop counting at once, and leave the registry at the next Refresh.
    clock.Advance(RESERVATION + 1);
    EXPECT_EQ(directory.FindTable(Id(7), "limit", 1000)->tbid, a);
    directory.Refresh();
    EXPECT_EQ(registry.rows.at(a).players, 4);
    EXPECT_EQ(registry.rows.at(b).players, 1);

    // A reservation that moves to another kind frees its seat; so does a seat left.
    const auto moved = directory.FindTable(Id(7), "nolimit", 1000);
    ASSERT_TRUE(manager.ById(a)->HandleEvent(Id(0), "leave_table", ""));
    directory.Refresh();
    EXPECT_EQ(registry.rows.at(a).players, 2);
    EXPECT_EQ(registry.rows.at(moved->tbid).players, 1);
    // Equal room: the table opened first.
    ASSERT_TRUE(directory.Seat(Id(8), b));
    EXPECT_EQ(directory.FindTable(Id(9), "limit", 1000)->tbid, b);

    // A table emptied and closed leaves the registry, and its seats are nobody's.
    clock.Advance(RESERVATION + 1);
    for (int i : {3, 8})
        ASSERT_TRUE(manager.ById(b)->HandleEvent(Id(i), "leave_table", ""));
    directory.Refresh();
    EXPECT_EQ(manager.ById(b), nullptr);
    EXPECT_EQ(registry.rows.count(b), 0u);
    EXPECT_FALSE(directory.SeatOf(Id(3)));
    EXPECT_EQ(directory.SeatOf(Id(1))->tbid, a);
}

TEST_F(LiveTableDirectoryTest, RefreshClosesEmptyTablesNobodyWaitsForAndKeepsTheRegistryTrue) {
    auto waited = directory.FindTable(Id(0), "limit", 1000);
    auto used = directory.FindTable(Id(1), "nolimit", 1000);
    ASSERT_TRUE(directory.Seat(Id(1), used->tbid));
    manager.OpenTable("limit", 5000);
    directory.Refresh();
    EXPECT_EQ(manager.TableCount(), 2u);
    EXPECT_EQ(registry.rows.size(), 2u);
    EXPECT_EQ(registry.rows.at(used->tbid).players, 1);
    clock.Advance(RESERVATION + 1);
    ASSERT_TRUE(manager.ById(used->tbid)->HandleEvent(Id(1), "leave_table", ""));
    directory.Refresh();
    EXPECT_EQ(manager.TableCount(), 0u);
    EXPECT_TRUE(registry.rows.empty());
    EXPECT_EQ(directory.OpenTables().size(), 0u);
    EXPECT_FALSE(directory.Table(waited->tbid));
}

}  // namespace
}  // namespace tp::server::testing
