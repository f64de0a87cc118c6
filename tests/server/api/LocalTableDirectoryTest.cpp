#include "server/api/LocalTableDirectory.h"

#include <gtest/gtest.h>

#include <map>

#include "server/db/TableRegistry.h"

namespace tp::server {
namespace {

class FakeRegistry : public TableRegistry {
public:
    bool UpsertTable(const TableRow& row) override {
        rows[row.tbid] = row;
        return true;
    }
    bool RemoveTable(const std::string& tbid) override { return rows.erase(tbid) == 1; }
    bool ClearTables() override {
        rows.clear();
        return true;
    }
    std::vector<TableRow> ListTables() override { return {}; }
    std::map<std::string, TableRow> rows;
};

TEST(LocalTableDirectoryTest, FillsATableBeforeOpeningTheNext) {
    FakeRegistry registry;
    LocalTableDirectory tables("127.0.0.1", {"9001", "9002"}, "wss", &registry);
    std::string first;
    for (int i = 0; i < LocalTableDirectory::SEATS; ++i) {
        auto table = tables.FindTable("p" + std::to_string(i), "limit", 100);
        ASSERT_TRUE(table);
        if (i == 0) first = table->tbid;
        EXPECT_EQ(table->tbid, first);
        EXPECT_EQ(table->port, "9001");
    }
    auto sixth = tables.FindTable("p5", "limit", 100);
    EXPECT_NE(sixth->tbid, first);
    EXPECT_EQ(sixth->port, "9002");
    EXPECT_NE(tables.FindTable("p6", "limit", 500)->tbid, sixth->tbid);
    EXPECT_NE(tables.FindTable("p7", "nolimit", 100)->tbid, sixth->tbid);
    // Asking again keeps the seat already reserved.
    EXPECT_EQ(tables.FindTable("p0", "limit", 100)->tbid, first);
    EXPECT_EQ(tables.PlayersAt(first), 5);
    EXPECT_EQ(registry.rows.at(first).players, 5);
    EXPECT_EQ(registry.rows.size(), 4u);
}

TEST(LocalTableDirectoryTest, OnlyConfirmedSeatsCountAsHeldAndEmptyTablesClose) {
    LocalTableDirectory tables("h", {"1"}, "wss");
    auto table = tables.FindTable("a", "limit", 100);
    EXPECT_FALSE(tables.SeatOf("a"));
    EXPECT_TRUE(tables.Seat("a", table->tbid));
    EXPECT_EQ(tables.SeatOf("a")->tbid, table->tbid);
    EXPECT_FALSE(tables.Seat("a", "no-such-table"));
    // Moving to another kind of table gives the old seat up; the empty table goes.
    auto other = tables.FindTable("a", "nolimit", 100);
    EXPECT_NE(other->tbid, table->tbid);
    EXPECT_FALSE(tables.Table(table->tbid));
    EXPECT_FALSE(tables.SeatOf("a"));
    tables.Release("a");
    EXPECT_TRUE(tables.OpenTables().empty());
}

TEST(LocalTableDirectoryTest, PrivateTablesHaveTheirOwnCodeAndRoom) {
    LocalTableDirectory tables("h", {"1"}, "wss");
    auto a = tables.FindTable("host-a", "private", 1000);
    auto b = tables.FindTable("host-b", "private", 1000);
    ASSERT_EQ(a->privateCode.size(), 6u);
    EXPECT_NE(a->tbid, b->tbid);
    EXPECT_NE(a->privateCode, b->privateCode);
    for (int i = 0; i < LocalTableDirectory::SEATS - 1; ++i)
        EXPECT_EQ(tables.JoinPrivate("guest" + std::to_string(i), a->privateCode)->tbid, a->tbid);
    EXPECT_FALSE(tables.JoinPrivate("one-too-many", a->privateCode));
    EXPECT_FALSE(tables.JoinPrivate("x", "NOCODE"));
    EXPECT_FALSE(tables.JoinPrivate("x", ""));
    tables.Close(a->tbid);
    EXPECT_FALSE(tables.JoinPrivate("guest0", a->privateCode));
    EXPECT_FALSE(tables.SeatOf("guest0"));
}

}  // namespace
}  // namespace tp::server
