#include "server/app/PostedTableDirectory.h"

#include <gtest/gtest.h>

#include <future>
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

// The lobby's view of a tables' thread of its own; `tablesThread` is known once a first question has come back.
class PostedTableDirectoryTest : public ::testing::Test {
protected:
    PostedTableDirectoryTest() {
        loop.Post([this] { tablesThread = std::this_thread::get_id(); });
        loop.RunInBackground();
    }

    ThreadNotingDirectory tables;
    LogicLoop loop;  // after `tables`, so it stops first
    std::thread::id tablesThread;
    PostedTableDirectory lobby{tables, loop};
};

TEST_F(PostedTableDirectoryTest, CallsRunOnTheTablesThreadAndAnswerNothingOnceStopped) {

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

TEST_F(PostedTableDirectoryTest, AsksAnswerFromTheTablesThreadWithoutWaitingAndNothingOnceStopped) {

    // Each answer arrives on the tables' thread, as the lookup the lobby would have waited for gives it.
    struct Heard {
        std::optional<TableAddress> address;
        std::thread::id on;
    };
    auto ask = [](auto call) {
        auto heard = std::make_shared<std::promise<Heard>>();
        call([heard](std::optional<TableAddress> address) {
            heard->set_value({std::move(address), std::this_thread::get_id()});
        });
        return heard->get_future().get();
    };
    Heard found = ask([&](TableDirectory::Answer answer) { lobby.AskFindTable("p1", "limit", 100, std::move(answer)); });
    ASSERT_TRUE(found.address);
    EXPECT_EQ(found.address->port, "9001");
    EXPECT_EQ(found.on, tablesThread);
    EXPECT_EQ(tables.ranOn, tablesThread);
    Heard seat = ask([&](TableDirectory::Answer answer) { lobby.AskSeatOf("p1", std::move(answer)); });
    EXPECT_EQ(seat.address.has_value(), tables.SeatOf("p1").has_value());
    EXPECT_FALSE(ask([&](TableDirectory::Answer answer) { lobby.AskJoinPrivate("p2", "000000", std::move(answer)); })
                     .address);

    lobby.Stop();
    Heard late = ask([&](TableDirectory::Answer answer) { lobby.AskFindTable("p3", "limit", 100, std::move(answer)); });
    EXPECT_FALSE(late.address);
    EXPECT_EQ(late.on, std::this_thread::get_id());  // answered at once, not left to a stopping thread
}

}  // namespace
}  // namespace tp::server
