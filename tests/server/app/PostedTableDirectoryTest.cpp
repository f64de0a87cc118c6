#include "server/app/PostedTableDirectory.h"

#include <gtest/gtest.h>

#include <thread>

#include "server/api/LocalTableDirectory.h"
#include "server/api/LogicLoop.h"

namespace tp::server {
namespace {

// The lobby's own directory, noting the thread each lookup runs on.
class ThreadNotingDirectory : public LocalTableDirectory {
public:
    ThreadNotingDirectory() : LocalTableDirectory("127.0.0.1", {"9001"}, "wss", nullptr) {}
    std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount) override {
        ranOn = std::this_thread::get_id();
        return LocalTableDirectory::FindTable(playerId, type, bootAmount);
    }
    std::thread::id ranOn;
};

TEST(PostedTableDirectoryTest, CallsRunOnTheTablesThreadAndAnswerNothingOnceStopped) {
    ThreadNotingDirectory tables;
    LogicLoop loop;
    std::thread::id tablesThread;
    loop.Post([&] { tablesThread = std::this_thread::get_id(); });
    loop.RunInBackground();
    PostedTableDirectory lobby(tables, loop);

    auto found = lobby.FindTable("p1", "limit", 100);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->port, "9001");
    EXPECT_EQ(tables.ranOn, tablesThread);
    EXPECT_NE(tables.ranOn, std::this_thread::get_id());
    EXPECT_EQ(lobby.SeatOf("p1").has_value(), tables.SeatOf("p1").has_value());
    EXPECT_EQ(lobby.OpenTables().size(), 1u);
    EXPECT_FALSE(lobby.JoinPrivate("p2", "000000"));

    lobby.Stop();
    EXPECT_FALSE(lobby.FindTable("p3", "limit", 100));
    EXPECT_TRUE(lobby.OpenTables().empty());
    EXPECT_EQ(tables.OpenTables().size(), 1u);
}

}  // namespace
}  // namespace tp::server
