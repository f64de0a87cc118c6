#include "server/table/TableManager.h"

#include "TableFixture.h"

namespace tp::server::testing {
namespace {

class TableManagerTest : public ::testing::Test {
protected:
    TableManagerTest() : manager(clock, transport, store, deck, nullptr, [](const std::string& type, int64_t boot) {
        TableConfig c = TableConfig::ForType(type, boot);
        c.botsEnabled = false;
        return c;
    }) {
        for (int i = 0; i < 7; ++i) store.SetBalance("p" + std::to_string(i), Balance{10000, 0});
    }
    PlayerInfo Info(int i) { return PlayerInfo{"p" + std::to_string(i), "P", "-1", "", false}; }

    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    FixedDeckSource deck{{}};
    TableManager manager;
};

TEST_F(TableManagerTest, FillsATableBeforeOpeningTheNextOfTheSameKind) {
    Table& first = manager.FindTable("limit", 100);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(manager.FindTable("limit", 100).Join(Info(i)));
    Table& next = manager.FindTable("limit", 100);
    EXPECT_NE(&next, &first);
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
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[kinds.size() - 3], "leave_table");
    EXPECT_EQ(kinds.back(), "new_players_connected");
}

TEST_F(TableManagerTest, PrivateTablesAreFoundOnlyByTheirCode) {
    Table& priv = manager.OpenPrivate(1000);
    const std::string code = priv.Config().privateTableCode;
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(manager.FindPrivate(code), &priv);
    EXPECT_EQ(manager.FindPrivate("ZZZZZZ" == code ? "YYYYYY" : "ZZZZZZ"), nullptr);
    EXPECT_EQ(manager.FindPrivate(""), nullptr);
    EXPECT_NE(&manager.FindTable("private", 1000), &priv);
    EXPECT_NE(manager.OpenPrivate(1000).Config().privateTableCode, code);
}

}  // namespace
}  // namespace tp::server::testing
