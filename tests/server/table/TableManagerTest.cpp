/*
 * Tests how the table manager picks, opens and closes tables and seats players at them. One
 * fixture builds the manager over a hand-moved clock, a recording transport, an in-memory balance
 * store and a fixed deck, so outcomes are read from returned table addresses and from the messages
 * kept by the transport. A second fixture builds on it and goes through the play request, whose
 * JSON body passes the manager's checks before a table comes back.
 */
#include "server/table/TableManager.h"

#include "TableFixture.h"

namespace tp::server::testing {
namespace {

class TableManagerTest : public ::testing::Test {
protected:
    TableManagerTest()
        : manager(clock, transport, store, deck, nullptr, [](const std::string& type, int64_t boot) {
              // Bots are switched off for each table, so a seat is taken only when a test seats
              // someone and the counts of players and empty tables stay exact.
              TableConfig c = TableConfig::ForType(type, boot);
              c.botsEnabled = false;
              return c;
          }) {
        for (int i = 0; i < 7; ++i)
            store.SetBalance("p" + std::to_string(i), Balance{10000, 0});
    }
    PlayerInfo Info(int i) { return PlayerInfo{"p" + std::to_string(i), "P", "-1", "", false}; }

    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    FixedDeckSource deck{{}};
    // Declared last because members are built in order: the clock, transport, store and deck must
    // exist before this constructor receives them, and they outlive it on destruction.
    TableManager manager;
};

TEST_F(TableManagerTest, FillsATableBeforeOpeningTheNextOfTheSameKind) {
    Table& first = manager.FindTable("limit", 100);
    // Looks the table up again before each join, so p0 to p4 land on the first table while it has
    // room; the sixth lookup must then give another.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(manager.FindTable("limit", 100).Join(Info(i)));
    Table& next = manager.FindTable("limit", 100);
    EXPECT_NE(&next, &first);
    // The boot is part of the kind: the limit table just opened for 100 still has free seats, yet
    // a request for 500 must not get it.
    EXPECT_NE(&manager.FindTable("limit", 500), &next);
    EXPECT_EQ(manager.TableOf("p3"), &first);
    EXPECT_EQ(manager.ById(first.Id()), &first);
}

TEST_F(TableManagerTest, SwitchSeatsThePlayerAtAnotherTable) {
    Table& first = manager.FindTable("limit", 100);
    ASSERT_TRUE(first.Join(Info(0)));
    ASSERT_TRUE(first.Join(Info(1)));
    ASSERT_TRUE(first.HandleEvent("p1", "switch_table", ""));
    Table* now = manager.TableOf("p1");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, &first);
    EXPECT_EQ(now->Config().bootAmount, 100);
    // The switching player hears leave_table, then the new table's info and players.
    std::vector<std::string> kinds;
    for (const auto& s : transport.sent) {
        if (s.to == "p1") kinds.push_back(s.Kind());
    }
    // Guards the index below: the size is unsigned, so with two messages "size - 3" would wrap to
    // a huge number.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[kinds.size() - 3], "leave_table");
    EXPECT_EQ(kinds.back(), "new_players_connected");
}

TEST_F(TableManagerTest, PrivateTablesAreFoundOnlyByTheirCode) {
    Table& priv = manager.OpenPrivate(1000);
    const std::string code = priv.Config().privateTableCode;
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(manager.FindPrivate(code), &priv);
    // Picks a code sure to differ from the real one, even if that happens to be ZZZZZZ.
    EXPECT_EQ(manager.FindPrivate("ZZZZZZ" == code ? "YYYYYY" : "ZZZZZZ"), nullptr);
    EXPECT_EQ(manager.FindPrivate(""), nullptr);
    // Asking for the private type with the same boot must not hand out the private table, though
    // its seats are free.
    EXPECT_NE(&manager.FindTable("private", 1000), &priv);
    EXPECT_NE(manager.OpenPrivate(1000).Config().privateTableCode, code);
}

}  // namespace
}  // namespace tp::server::testing

namespace tp::server::testing {
namespace {

class TableManagerPlayTest : public TableManagerTest {
protected:
    Table* Play(const std::string& connection, const std::string& body) {
        // Stands in for the account lookup: "ghost" has no account, any other id gets one.
        return manager.HandlePlay(connection, body, [](const std::string& id) -> std::optional<PlayerInfo> {
            if (id == "ghost") return std::nullopt;
            return PlayerInfo{id, "P", "-1", "", false};
        });
    }
    static std::string Body(const std::string& id, const std::string& tbid, const std::string& type,
                            const std::string& boot) {
        return nlohmann::json{{"tbid", tbid}, {"playerId", id}, {"type", type}, {"tblBootedAmount", boot}}.dump();
    }
};

TEST_F(TableManagerPlayTest, JoinsTheNamedTableOrOneOfTheSameKind) {
    Table& limit = manager.FindTable("limit", 100);
    EXPECT_EQ(Play("p0", Body("p0", limit.Id(), "limit", "100")), &limit);
    // A stale or foreign table id falls back to the asked kind.
    Table* other = Play("p1", Body("p1", "table-999", "nolimit", "500"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Config().type, "nolimit");
    EXPECT_EQ(other->Config().bootAmount, 500);
    // A seated player who plays again returns to the seat.
    EXPECT_EQ(Play("p0", Body("p0", "", "nolimit", "500")), &limit);
}

TEST_F(TableManagerPlayTest, RefusesForeignIdsBadBodiesAndUnknownAccounts) {
    Table& priv = manager.OpenPrivate(1000);
    EXPECT_EQ(Play("p0", Body("p1", "", "limit", "100")), nullptr);  // speaks for someone else
    EXPECT_EQ(Play("p0", "{not json"), nullptr);
    EXPECT_EQ(Play("p0", Body("p0", "", "limit", "-5")), nullptr);
    EXPECT_EQ(Play("ghost", Body("ghost", "", "limit", "100")), nullptr);
    // Unlike the public kinds, an unknown id with the private type does not fall back to another
    // table.
    EXPECT_EQ(Play("p0", Body("p0", "nope", "private", "1000")), nullptr);
    // Also shows the refusals above left p0 unseated, since a seated player would be returned to
    // the earlier seat.
    EXPECT_EQ(Play("p0", Body("p0", priv.Id(), "private", "1000")), &priv);
}

TEST_F(TableManagerPlayTest, APrivateTableIsJoinedByItsIdWhateverTypeAndBootTheClientKept) {
    Table& priv = manager.OpenPrivate(1000);
    EXPECT_EQ(Play("p0", Body("p0", priv.Id(), "", "")), &priv);  // never sat at a table before
    // The id wins over the mismatched limit and 100 sent with it.
    EXPECT_EQ(Play("p1", Body("p1", priv.Id(), "limit", "100")), &priv);
    EXPECT_EQ(priv.SeatedCount(), 2);
}

}  // namespace
}  // namespace tp::server::testing

namespace tp::server::testing {
namespace {

TEST_F(TableManagerTest, EmptyTablesAreClosed) {
    Table& used = manager.FindTable("limit", 100);
    ASSERT_TRUE(used.Join(Info(0)));
    manager.OpenPrivate(1000);
    manager.FindTable("nolimit", 100);
    EXPECT_EQ(manager.TableCount(), 3u);
    // The private and nolimit tables go; the one holding p0 stays, so its reference remains usable
    // below.
    EXPECT_EQ(manager.CloseEmptyTables(), 2u);
    EXPECT_EQ(manager.TableOf("p0"), &used);
    ASSERT_TRUE(used.HandleEvent("p0", "leave_table", ""));
    clock.Advance(60);  // nothing left to fire on the closed tables
    EXPECT_EQ(manager.CloseEmptyTables(), 1u);
    clock.Advance(60);
}

}  // namespace
}  // namespace tp::server::testing
