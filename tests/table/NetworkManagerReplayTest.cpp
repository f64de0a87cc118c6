/*
 * Feeds a recorded session, one JSON message a line, through the encrypted link of one open table
 * and checks the state it leaves behind. Each message is sent once the queue is empty again, so
 * the recorded order is kept. Faults, local seatings and finished games are tallied along the way
 * and judged after the last line.
 */
#include "table/TableTestKit.h"

#include "core/GameManager.h"

#include <fstream>

namespace tp::test {
namespace {

using json = nlohmann::json;

// What one player heard in real games against the reference server's bots, at tables of every kind.
class RecordedGamesTest : public TableFixture {
protected:
    static constexpr const char* ME = "5f2b9c0e7a1d4e3b8c6a9f10";
};

TEST_F(RecordedGamesTest, EveryMessageOfRealGamesIsHandledInOrderWithoutAFault) {
    std::ifstream in(std::string(TP_SOURCE_DIR) + "/bench/table/recorded_table_messages.jsonl");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    // A cut-off recording would let the loop pass on next to nothing, so a minimum length is
    // required.
    ASSERT_GT(lines.size(), 100u);

    std::vector<std::string> faults;
    engine.SetErrorSink([&](const std::string& what) { faults.push_back(what); });
    session->localPlayerID = ME;
    Open();
    int seatedLocally = 0;
    int games = 0;
    int gamesSeated = 0;
    for (const std::string& line : lines) {
        const json message = json::parse(line);
        const std::string kind = message["responseMessage"];
        // The emptiness test comes first, because reading element 0 of an empty const array is
        // undefined.
        const bool mine = !message["response"].empty() && message["response"][0].value("playerId", "") == ME;
        // The recording moves between tables of each kind; here every move keeps the scene, as a switch does.
        if (kind == "leave_table" && mine) session->isSwitchingTable = true;
        peer->Send(Encrypt(line));
        ASSERT_TRUE(engine.RunUntil([&] { return net->networkResponses.empty(); }, 10.0, 30.0)) << kind;
        if (kind == "new_players_connected" && SeatView(2)->isLocalPlayer) ++seatedLocally;
        if (kind == "game_finished") {
            ++games;
            if (PanelShown(2) && SeatView(2)->playerID == ME) ++gamesSeated;
        }
    }
    // An empty queue only means the last message was handed out; its hold may still be running.
    ASSERT_TRUE(engine.RunUntil([&] { return net->canReadResponses; }, 10.0, 30.0));
    Seconds(8);

    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_FALSE(Logged("Table message dropped"));
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "TableScene");
    EXPECT_GT(seatedLocally, 0);
    EXPECT_GT(games, 0);
    // Zero equals zero too, so this says something only because games must be positive.
    EXPECT_EQ(gamesSeated, games) << "the player sat in seat 2 to the end of every game";
    EXPECT_FALSE(PanelShown(2)) << "the last message moves the player away";
}

}  // namespace
}  // namespace tp::test
