// The table server in the whole server process, over real TLS on 127.0.0.1: the lobby finds a table, our own
// Socket.IO client plays there. The tables run on a manual clock that the test moves on the server's logic
// thread, with fixed decks, so bots and time-outs act only when the test lets them.
#include "core/EncDec.h"
#include "core/PlayerData.h"
#include "core/RecordMapper.h"
#include "core/SocketData.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/net/SocketIoClient.h"
#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/api/LogicLoop.h"
#include "server/api/ServerConfig.h"
#include "server/api/SessionToken.h"
#include "server/app/AdminCommands.h"
#include "server/app/InitCommand.h"
#include "server/app/ServerApp.h"
#include "server/app/SessionBook.h"
#include "server/app/TableServer.h"
#include "server/app/TlsClient.h"
#include "server/db/SqlAccountStore.h"
#include "server/rules/FixedDeckSource.h"
#include "server/table/LiveTableDirectory.h"
#include "server/table/ManualClock.h"
#include "server/table/TableManager.h"
#include "server/table/TableRequests.h"
#include "tests/server/net/SocketIoTestPeers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace tp::server::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class QuietLogger : public Logger {
public:
    void Write(std::string_view) override {}
};

// One player's table connection: our client, its own main-thread queue, and the decrypted messages.
class TablePlayerClient {
public:
    TablePlayerClient(const ServerConfig& config, const std::filesystem::path& ca) : config(config) {
        SocketIoClient::Settings settings;
        settings.extraCaFile = ca.string();
        settings.reconnectDelaySeconds = 60;  // a refused or dropped player stays away during a test
        client = std::make_unique<SocketIoClient>(queue, settings);
        client->OnStateChange([this](SocketIoClient::State s) { state = s; });
        client->On("tableResponse", [this](const json& payload) {
            auto plain = EncDec::AESDecrypt(payload.value("data", ""), this->config.aesKey, this->config.aesIv);
            EXPECT_TRUE(plain) << "a table message that does not decrypt";
            if (plain) messages.push_back(json::parse(*plain));
        });
    }

    bool Connect(const std::string& port) {
        if (!client->Connect("wss://127.0.0.1:" + port + "/socket.io/?EIO=4&transport=websocket")) return false;
        return Until([&] { return state == SocketIoClient::State::Open; });
    }
    void Emit(const std::string& event, const json& body = nullptr) {
        if (body.is_null()) return client->Emit(event);
        client->Emit(event, json{{"data", *EncDec::AESEncrypt(body.dump(), config.aesKey, config.aesIv)}});
    }
    void Play(const std::string& playerId, const SocketDataResponse& table, const std::string& token) {
        Emit("play", {{"tbid", table.tbid},
                      {"playerId", playerId},
                      {"type", table.type},
                      {"tblBootedAmount", table.tblBootedAmount},
                      {"sessionToken", token}});
    }
    // Delivers what arrived until `done` holds; false after a generous wait (a failure, not a speed check).
    template <class Done>
    bool Until(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            if (queue.Drain() == 0) std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    const json* Find(const std::string& kind, size_t from = 0) const {
        for (size_t i = from; i < messages.size(); ++i)
            if (messages[i].value("responseMessage", "") == kind) return &messages[i];
        return nullptr;
    }
    // Everything the server sent before this call has arrived once the echo of a chat line comes back.
    bool Sync(const std::string& playerId) {
        const std::string mark = "sync-" + std::to_string(++syncs);
        Emit("send_message", {{"playerId", playerId}, {"messages", mark}});
        // Keeps this connection well below the server's frames-per-second limit.
        std::this_thread::sleep_for(6ms);
        return Until([&] {
            for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
                if (it->value("responseMessage", "") == "send_message" && it->contains("response") &&
                    !(*it)["response"].empty() && (*it)["response"][0].value("messages", "") == mark)
                    return true;
            }
            return false;
        });
    }
    void Close() { client->Close(); }

    const ServerConfig& config;
    MainThreadQueue queue;
    std::unique_ptr<SocketIoClient> client;
    SocketIoClient::State state = SocketIoClient::State::Closed;
    std::vector<json> messages;
    int syncs = 0;
};

class TableServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "server-table" /
              (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::ostringstream out;
        std::string error;
        ASSERT_TRUE(InitCommand::Run(dir, 8443, out, &error)) << error;
        auto loaded = ServerConfig::Load(dir / "server.conf");
        ASSERT_TRUE(loaded.config) << loaded.error;
        config = *loaded.config;
        config.apiPort = 0;  // free ports for both listeners
        config.firstTablePort = 0;
        config.requestsPerSecond = 1e9;
        config.requestBurst = 1e9;
        config.botCount = 4;
        config.botFillTo = 3;
        config.startDelaySeconds = 12;  // both bots are seated before the first deal
        Start();
    }
    void TearDown() override { Stop(); }

    void Start() {
        std::string error;
        server = ServerApp::Create(config, {&wall, &log, &clock, &decks}, &error);
        ASSERT_NE(server, nullptr) << error;
        server->RunInBackground();
        https = std::make_unique<test::TlsClient>(server->Port(), dir / "ca.crt");
    }
    void Stop() {
        https.reset();
        server.reset();
    }

    // Payloads that name a player carry the token of its last login here, as the client's do.
    template <class Record>
    Record Call(const std::string& endpoint, const json& payload) {
        const json sent = endpoint == "onUserLogin" ? payload : sessions.With(payload);
        auto sealed = EncDec::AESEncrypt(sent.dump(), config.aesKey, config.aesIv);
        auto response = https->Get("/" + endpoint + "?id=" + *sealed);
        EXPECT_EQ(response.status, 200) << endpoint;
        auto plain = EncDec::AESDecrypt(response.body, config.aesKey, config.aesIv);
        EXPECT_TRUE(plain) << endpoint;
        if (plain && endpoint == "onUserLogin") sessions.Note(*plain);
        return plain ? RecordMapper::FromText<Record>(*plain).value_or(Record{}) : Record{};
    }
    // A guest's login and name are its device id.
    PlayerData Login(const std::string& device) {
        return Call<PlayerData>("onUserLogin", {{"playerId", device},
                                                {"type_facebook", "false"},
                                                {"deviceType", "Android"},
                                                {"name", device},
                                                {"deviceId", device}});
    }
    // What the database holds of an account that a request could change.
    std::string Stored(const std::string& playerId) {
        std::string text;
        OnLogic([&] {
            if (auto a = server->Accounts().FindByPlayerId(playerId))
                text = std::to_string(a->chips) + "|" + std::to_string(a->credits) + "|" + a->sessionHash + "|" +
                       std::to_string(a->sessionUsedAt) + "|" + a->deviceId + "|" + a->name;
        });
        return text;
    }
    // Moves the tables' time on until the player has heard `kind`.
    bool StepUntilHeard(TablePlayerClient& player, const std::string& kind) {
        for (int i = 0; i < 20 && player.Find(kind) == nullptr; ++i) {
            Step();
            std::this_thread::sleep_for(5ms);
            player.queue.Drain();
        }
        return player.Until([&] { return player.Find(kind) != nullptr; });
    }
    SocketData FindTable(const std::string& playerId, const std::string& type = "limit",
                         const std::string& boot = "1000") {
        return Call<SocketData>("findTable", {{"playerId", playerId}, {"type", type}, {"bootAmount", boot}});
    }
    // Runs `work` on the lobby's logic thread (its database connection), or on the tables' thread.
    void OnLogic(const std::function<void()>& work) { RunOn(server->Logic(), work); }
    void OnTables(const std::function<void()>& work) { RunOn(server->TableSide().Loop(), work); }
    static void RunOn(LogicLoop& loop, const std::function<void()>& work) {
        std::promise<void> done;
        loop.Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
    // The next due timer of the tables (a bot, a time-out, the next game, the server's tick).
    void Step() {
        OnTables([&] { clock.RunNext(); });
    }
    int64_t Chips(const std::string& playerId) {
        int64_t chips = -1;
        OnLogic([&] { chips = server->Accounts().BalanceOf(playerId).value_or(AccountBalance{-1, 0}).chips; });
        return chips;
    }
    // Chips held in the escrow of games not yet paid out.
    int64_t Escrowed() {
        int64_t chips = 0;
        OnLogic([&] {
            for (const auto& entry : server->Accounts().OpenPots())
                chips += entry.chips;
        });
        return chips;
    }
    bool SeatedAnywhere(const std::string& playerId) {
        bool seated = false;
        OnTables([&] { seated = server->TableSide().Manager().TableOf(playerId) != nullptr; });
        return seated;
    }
    // A signed-in player at the table the lobby found, with the table's first answers read.
    std::unique_ptr<TablePlayerClient> Seat(const std::string& playerId, const SocketData& table) {
        auto player = std::make_unique<TablePlayerClient>(config, dir / "ca.crt");
        EXPECT_TRUE(player->Connect(table.response.port));
        player->Play(playerId, table.response, sessions.Of(playerId));
        EXPECT_TRUE(player->Until([&] { return player->Find("new_players_connected") != nullptr; }));
        return player;
    }
    // Moves the tables' time on, one timer at a time, answering the player's turns (one chaal, then pack),
    // until `kind` arrives.
    bool PlayUntil(TablePlayerClient& player, const std::string& playerId, const std::string& kind, size_t from) {
        size_t seen = from;
        int chaals = 0;
        for (int step = 0; step < 600; ++step) {
            if (!player.Sync(playerId)) return false;
            for (; seen < player.messages.size(); ++seen) {
                const json& m = player.messages[seen];
                if (m.value("responseMessage", "") == kind) return true;
                if (m.value("responseMessage", "") != "user_turn" || m["response"].empty() ||
                    m["response"][0].value("playerId", "") != playerId)
                    continue;
                if (chaals++ == 0)
                    player.Emit("play_chaal", {{"multiplier", "1"}});
                else
                    player.Emit("pack");
            }
            Step();
        }
        return false;
    }

    std::filesystem::path dir;
    ServerConfig config;
    QuietLogger log;
    ManualWallClock wall{std::time(nullptr)};
    ManualClock clock;
    FixedDeckSource decks{{}};
    std::unique_ptr<ServerApp> server;
    std::unique_ptr<test::TlsClient> https;
    test::SessionBook sessions;
};

TEST_F(TableServerTest, APlayerFoundByTheLobbyPlaysAWholeGameAgainstBotsAndTheBalancesAreStored) {
    const std::string me = Login("whole-game").response.playerId;
    auto table = FindTable(me);
    ASSERT_EQ(table.status, "success");
    EXPECT_EQ(table.response.port, std::to_string(server->TablePort()));
    EXPECT_EQ(table.response.host, config.tableHost);
    auto player = Seat(me, table);
    ASSERT_GE(player->messages.size(), 2u);
    EXPECT_EQ(player->messages[0]["responseMessage"], "get_table_info");
    EXPECT_EQ(player->messages[0]["response"][0]["bootedAmountChips"], "1000");
    EXPECT_EQ(player->messages[1]["responseMessage"], "new_players_connected");

    ASSERT_TRUE(PlayUntil(*player, me, "start_game", 0));
    const json start = *player->Find("start_game");
    std::vector<std::string> dealt;
    for (const auto& entry : start["response"])
        dealt.push_back(entry["playerId"]);
    ASSERT_GE(dealt.size(), 2u);
    // The boots are held in the database from the deal on (stored right after it is announced).
    const int64_t boots = static_cast<int64_t>(dealt.size()) * 1000;
    EXPECT_TRUE(player->Until([&] { return Escrowed() == boots; }));
    int64_t before = boots;
    for (const auto& id : dealt)
        before += Chips(id);
    ASSERT_TRUE(PlayUntil(*player, me, "game_finished", 0));
    EXPECT_NE(player->Find("user_winner"), nullptr);
    // The table announces the end at once; the pay-out is stored right after.
    EXPECT_TRUE(player->Until([&] { return Escrowed() == 0; }));
    int64_t after = 0;
    for (const auto& id : dealt)
        after += Chips(id);
    EXPECT_EQ(after, before);  // the pot went to the winner, nothing more, nothing less
    const json* finished = player->Find("game_finished");
    int64_t shown = -1;
    for (const auto& entry : (*finished)["response"])
        if (entry["playerId"] == me) shown = std::stoll(entry["chips"].get<std::string>());
    EXPECT_EQ(Chips(me), shown);
    EXPECT_LT(Chips(me), config.startChips);  // this player packed: the stakes are gone
}

TEST_F(TableServerTest, AStakeAtTheTableCannotBeSpentAgainAtSlotsAndTheWinnerIsPaid) {
    const std::string me = Login("double-spend").response.playerId;
    auto table = FindTable(me);
    auto player = Seat(me, table);
    ASSERT_TRUE(PlayUntil(*player, me, "start_game", 0));
    const json start = *player->Find("start_game");
    const int64_t boots = static_cast<int64_t>(start["response"].size()) * 1000;
    EXPECT_TRUE(player->Until([&] { return Escrowed() == boots; }));  // stored right after the deal is announced
    std::map<std::string, int64_t> free;
    int64_t before = boots;
    for (const auto& entry : start["response"]) {
        free[entry["playerId"]] = Chips(entry["playerId"]);
        before += free[entry["playerId"]];
    }
    ASSERT_EQ(free.at(me), config.startChips - 1000);
    // The whole balance the player had before the boot, on one spin: the boot is no longer there to spend.
    auto spin = Call<PlayerData>("getSlots", {{"playerId", me}, {"amount", std::to_string(config.startChips)}});
    EXPECT_EQ(spin.status, "error");
    EXPECT_EQ(spin.popupMessageBody, "You do not have enough chips for this bet.");
    EXPECT_EQ(Chips(me), config.startChips - 1000);

    ASSERT_TRUE(PlayUntil(*player, me, "game_finished", 0));
    EXPECT_TRUE(player->Until([&] { return Escrowed() == 0; }));  // the pay-out is stored right after the end
    const json* winner = player->Find("user_winner");
    ASSERT_NE(winner, nullptr);
    const std::string won = (*winner)["response"][0]["playerId"];
    ASSERT_TRUE(free.count(won));
    EXPECT_GT(Chips(won), free.at(won));  // the pot reached the winner's stored balance
    for (const auto& entry : (*player->Find("game_finished"))["response"]) {
        if (free.count(entry["playerId"])) {
            EXPECT_EQ(std::to_string(Chips(entry["playerId"])), entry["chips"]);
        }
    }
    int64_t after = 0;
    for (const auto& [id, chips] : free)
        after += Chips(id);
    EXPECT_EQ(after, before);
}

TEST_F(TableServerTest, APlayNamingAnotherPlayerIsRefused) {
    const std::string a = Login("refuse-a").response.playerId;
    const std::string b = Login("refuse-b").response.playerId;
    auto tableA = FindTable(a);
    auto player = Seat(a, tableA);
    // A's connection speaks for B, even with the table the lobby gave B.
    auto tableB = FindTable(b, "nolimit", "10000");
    ASSERT_EQ(tableB.status, "success");
    const size_t before = player->messages.size();
    player->Play(b, tableB.response, sessions.Of(b));
    ASSERT_TRUE(player->Until([&] { return player->Find("play", before) != nullptr; }));
    EXPECT_EQ((*player->Find("play", before))["status"], "error");
    // A new connection plays for B at a table the lobby gave someone else.
    TablePlayerClient stranger(config, dir / "ca.crt");
    ASSERT_TRUE(stranger.Connect(tableA.response.port));
    stranger.Play(b, tableA.response, sessions.Of(b));
    ASSERT_TRUE(stranger.Until([&] { return stranger.Find("play") != nullptr; }));
    EXPECT_EQ((*stranger.Find("play"))["status"], "error");
    EXPECT_TRUE(stranger.Until([&] { return stranger.state != SocketIoClient::State::Open; }));
    EXPECT_FALSE(SeatedAnywhere(b));
    EXPECT_TRUE(SeatedAnywhere(a));
}

TEST_F(TableServerTest, RefusedActionsAreAnsweredToTheirSenderWithTheReason) {
    const std::string me = Login("refused").response.playerId;
    auto table = FindTable(me);
    auto player = Seat(me, table);
    const size_t before = player->messages.size();
    player->Emit("pack");  // alone at the table: no game runs
    player->client->Emit("play_chaal", json{{"data", "not sealed"}});
    ASSERT_TRUE(player->Sync(me));
    std::vector<json> refusals;
    for (size_t i = before; i < player->messages.size(); ++i) {
        if (player->messages[i]["status"] != "success") refusals.push_back(player->messages[i]);
    }
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], (json{{"status", "error"},
                                 {"responseMessage", "pack"},
                                 {"popupMessageTitle", "Oh Snap!"},
                                 {"popupMessageBody", "No game is running at the table."},
                                 {"response", json::array()}}));
    EXPECT_EQ(refusals[1]["responseMessage"], "play_chaal");
    EXPECT_EQ(refusals[1]["popupMessageBody"], "The table could not read your request. Please try again.");
    EXPECT_TRUE(SeatedAnywhere(me));
}

TEST_F(TableServerTest, ADropMidGameHoldsTheSeatUntilTheGameEndsAndLeavesTheTableSound) {
    const std::string me = Login("dropper").response.playerId;
    auto table = FindTable(me);
    auto player = Seat(me, table);
    ASSERT_TRUE(PlayUntil(*player, me, "start_game", 0));
    player->Close();
    player.reset();
    // While the game runs the seat is held: the login sends the player back to it.
    auto held = Login("dropper");
    EXPECT_EQ(held.response.tbid, table.response.tbid);
    EXPECT_EQ(held.response.port, table.response.port);
    for (int i = 0; i < 600 && SeatedAnywhere(me); ++i)
        Step();
    EXPECT_FALSE(SeatedAnywhere(me));
    EXPECT_TRUE(Login("dropper").response.tbid.empty());
    EXPECT_EQ(Chips(me), config.startChips - 1000);  // the boot stayed in the pot, nothing else was taken
    bool openPots = true;
    OnLogic([&] { openPots = !server->Accounts().OpenPots().empty(); });
    EXPECT_FALSE(openPots);
}

// A client that stops reading its socket mid-game, while its table keeps talking: once its unsent messages pass
// the cap the server drops it, and the seat is held for the rejoin as on any other lost connection.
TEST_F(TableServerTest, APlayerWhoStopsReadingIsDroppedPastTheSendCapAndKeepsTheSeat) {
    Stop();
    config.tableSendQueueBytes = 64 * 1024;
    Start();
    const std::string me = Login("stalled").response.playerId;
    auto table = FindTable(me);
    ASSERT_EQ(table.status, "success");
    std::ifstream caFile(dir / "ca.crt");
    const std::string caPem((std::istreambuf_iterator<char>(caFile)), std::istreambuf_iterator<char>());
    tp::test::RawSocketIoClient stalled(caPem);
    ASSERT_TRUE(stalled.Join(server->TablePort()));
    const json play = {{"tbid", table.response.tbid},           {"playerId", me},
                       {"type", table.response.type},           {"tblBootedAmount", table.response.tblBootedAmount},
                       {"sessionToken", sessions.Of(me)}};
    const json sealed = {{"data", *EncDec::AESEncrypt(play.dump(), config.aesKey, config.aesIv)}};
    ASSERT_TRUE(stalled.Write(R"(42["play",)" + sealed.dump() + "]"));
    // From here on the client reads nothing.
    auto seat = [&](bool* connected, bool* inGame) {
        OnLogic([&] {
            *connected = *inGame = false;
            Table* at = server->TableSide().Manager().TableOf(me);
            if (at == nullptr) return;
            for (const auto& player : at->SeatList()) {
                if (player && player->info.playerId == me) {
                    *connected = player->connected;
                    *inGame = player->inGame && at->Round().Running();
                }
            }
        });
    };
    bool connected = false, inGame = false;
    for (int i = 0; i < 600 && !inGame; ++i) {
        Step();
        seat(&connected, &inGame);
    }
    ASSERT_TRUE(inGame && connected);

    // The player's own chat lines, sent on the logic thread, go to every seat: to this client too.
    const std::string line = std::string(TableRequests::MAX_CHAT_BYTES, 'c');
    const std::string chat = json{{"playerId", me}, {"messages", line}}.dump();
    for (int batch = 0; batch < 400 && connected; ++batch) {
        OnLogic([&] {
            Table* at = server->TableSide().Manager().TableOf(me);
            for (int i = 0; at != nullptr && i < 100; ++i) at->HandleEvent(me, "send_message", chat);
        });
        seat(&connected, &inGame);
    }
    EXPECT_FALSE(connected) << "the client that reads nothing was kept";
    EXPECT_TRUE(inGame) << "the seat is held while the game runs";
    auto held = Login("stalled");
    EXPECT_EQ(held.response.tbid, table.response.tbid);
    auto back = Seat(me, table);
    seat(&connected, &inGame);
    EXPECT_TRUE(connected && inGame) << "back in the same game";
}

TEST_F(TableServerTest, ARestartGivesBackTheStakeOfAnInterruptedGame) {
    const std::string me = Login("restarted").response.playerId;
    auto table = FindTable(me);
    auto player = Seat(me, table);
    ASSERT_TRUE(PlayUntil(*player, me, "start_game", 0));
    ASSERT_GE((*player->Find("start_game"))["response"].size(), 3u);  // the game outlives this player
    // Leaving mid-game takes the stake out of the player's balance at once; the game goes on without them.
    player->Emit("leave_table");
    ASSERT_TRUE(player->Until([&] { return player->Find("leave_table") != nullptr; }));
    EXPECT_EQ(Chips(me), config.startChips - 1000);
    player->Close();
    player.reset();
    Stop();  // before the game ends
    Start();
    EXPECT_EQ(Chips(me), config.startChips);
    bool openPots = true;
    OnLogic([&] { openPots = !server->Accounts().OpenPots().empty(); });
    EXPECT_FALSE(openPots);
}

// The tick tops up a bot low on chips between games, through the writer; one with enough is left alone.
TEST_F(TableServerTest, TheTickTopsUpABotLowOnChips) {
    std::vector<std::string> bots;
    OnLogic([&] {
        std::istringstream in(server->Accounts().Setting(TableServer::BOTS_KEY).value_or(""));
        for (std::string id; std::getline(in, id, ',');) bots.push_back(id);
    });
    ASSERT_GE(bots.size(), 2u);
    const std::int64_t low = 1 - Chips(bots[0]), half = config.botChips / 2 - Chips(bots[1]);
    OnLogic([&] {
        ASSERT_TRUE(server->Accounts().Adjust(bots[0], low, 0, "test", 1));
        ASSERT_TRUE(server->Accounts().Adjust(bots[1], half, 0, "test", 1));
    });
    for (int i = 0; i < 200 && Chips(bots[0]) != config.botChips; ++i) {
        Step();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(Chips(bots[0]), config.botChips);
    EXPECT_EQ(Chips(bots[1]), config.botChips / 2) << "half the chips is enough";
}

TEST_F(TableServerTest, MaintenanceFromTheOperatorCommandSendsPlayersAway) {
    const std::string me = Login("maintained").response.playerId;
    auto table = FindTable(me);
    auto player = Seat(me, table);
    auto store = SqlAccountStore::Open(config.database.string());
    std::ostringstream out;
    ASSERT_TRUE(AdminCommands(*store, std::time(nullptr), out).MaintenanceOn(600));
    // The server looks at the setting on its tick; the table is between games, so everyone goes at once.
    ASSERT_TRUE(StepUntilHeard(*player, "leave_table"));
    const json* away = player->Find("leave_table");
    ASSERT_NE(away, nullptr);
    EXPECT_EQ((*away)["response"][0]["playerId"], me);
    EXPECT_EQ((*away)["response"][0]["MMmode"], 1);
    EXPECT_FALSE(SeatedAnywhere(me));
}

TEST_F(TableServerTest, APlayWithoutTheLatestSessionTokenIsRefusedAndChangesNothing) {
    const std::string victim = Login("join-victim").response.playerId;
    const std::string other = Login("join-other").response.playerId;
    auto table = FindTable(victim);
    ASSERT_EQ(table.status, "success");
    const int64_t start = wall.NowSeconds();
    struct Case {
        const char* what;
        std::function<std::string()> token;  // prepares the account and gives the token to play with
    };
    const std::vector<Case> cases = {
        {"no token", [] { return std::string(); }},
        {"a wrong token", [] { return std::string(64, 'f'); }},
        {"another player's token", [&] { return sessions.Of(other); }},
        {"an expired token",
         [&] {
             wall.Advance(config.sessionIdleSeconds + 1);
             return sessions.Of(victim);
         }},
        {"a replaced token",
         [&] {
             const std::string old = sessions.Of(victim);
             Login("join-victim");
             return old;
         }},
    };
    for (const auto& c : cases) {
        wall.Set(start);
        Login("join-victim");
        const std::string token = c.token();
        const std::string before = Stored(victim);
        TablePlayerClient player(config, dir / "ca.crt");
        ASSERT_TRUE(player.Connect(table.response.port)) << c.what;
        player.Play(victim, table.response, token);
        ASSERT_TRUE(player.Until([&] { return player.Find("play") != nullptr; })) << c.what;
        EXPECT_EQ((*player.Find("play"))["status"], "error") << c.what;
        EXPECT_EQ((*player.Find("play"))["popupMessageTitle"], SessionToken::REFUSAL_TITLE) << c.what;
        EXPECT_TRUE(player.Until([&] { return player.state != SocketIoClient::State::Open; })) << c.what;
        EXPECT_FALSE(SeatedAnywhere(victim)) << c.what;
        EXPECT_EQ(Stored(victim), before) << c.what;
    }
    wall.Set(start);
    Login("join-victim");
    auto seated = Seat(victim, table);
    EXPECT_TRUE(SeatedAnywhere(victim));
}

TEST_F(TableServerTest, ASecondLoginEndsTheFirstTableSessionAndTheOldTokenCannotSpend) {
    const std::string me = Login("two-devices").response.playerId;
    const std::string first = sessions.Of(me);
    auto table = FindTable(me);
    auto player = Seat(me, table);
    Login("two-devices");  // the other device
    ASSERT_TRUE(StepUntilHeard(*player, "leave_table"));
    const json& notice = *player->Find("leave_table");
    EXPECT_EQ(notice["popupMessageTitle"], SessionToken::REFUSAL_TITLE);
    EXPECT_EQ(notice["popupMessageBody"], SessionToken::REFUSAL_BODY);
    EXPECT_EQ(notice["response"][0]["playerId"], me);
    EXPECT_TRUE(player->Until([&] { return player->state != SocketIoClient::State::Open; }));
    EXPECT_FALSE(SeatedAnywhere(me));  // between games: the seat is given up at once

    const int64_t chips = Chips(me);
    auto spend = Call<PlayerData>("getSlots", {{"playerId", me}, {"amount", "1000000"}, {"sessionToken", first}});
    EXPECT_EQ(spend.status, "error");
    EXPECT_EQ(spend.popupMessageTitle, SessionToken::REFUSAL_TITLE);
    EXPECT_EQ(Chips(me), chips);
    EXPECT_NE(Call<PlayerData>("getSlots", {{"playerId", me}, {"amount", "1000000"}}).status, "error");
    EXPECT_NE(Chips(me), chips);
}

TEST_F(TableServerTest, NothingOtherPlayersHearHoldsAGuestsDeviceId) {
    const std::string guestDevice = "7f3a9c1e5b2d4f6081a3c5e7092b4d6f";
    const std::string otherDevice = "c0ffee00c0ffee00c0ffee00c0ffee00";
    const std::string guest = Login(guestDevice).response.playerId;
    const std::string other = Login(otherDevice).response.playerId;
    auto guestTable = FindTable(guest);
    auto otherTable = FindTable(other);
    ASSERT_EQ(guestTable.response.tbid, otherTable.response.tbid);
    auto a = Seat(guest, guestTable);
    auto b = Seat(other, otherTable);
    a->Emit("send_message", {{"playerId", guest}, {"messages", "hello"}});
    ASSERT_TRUE(PlayUntil(*a, guest, "game_finished", 0));
    ASSERT_TRUE(b->Sync(other));
    ASSERT_TRUE(a->Sync(guest));
    ASSERT_NE(b->Find("user_winner"), nullptr);
    // Each hears the other by the three characters the client shows, and itself by its whole name.
    auto names = [](const TablePlayerClient& client, const std::string& playerId) {
        std::set<std::string> seen;
        for (const auto& m : client.messages)
            for (const auto& e : m.value("response", json::array()))
                if (e.is_object() && e.value("playerId", "") == playerId && e.contains("name")) seen.insert(e["name"]);
        return seen;
    };
    EXPECT_EQ(names(*b, guest), std::set<std::string>{"7f3"});
    EXPECT_EQ(names(*a, other), std::set<std::string>{"c0f"});
    EXPECT_EQ(names(*a, guest), std::set<std::string>{guestDevice});
    EXPECT_EQ(names(*b, other), std::set<std::string>{otherDevice});
    for (const auto& m : b->messages)
        EXPECT_EQ(m.dump().find(guestDevice.substr(0, 4)), std::string::npos) << m.dump();
    for (const auto& m : a->messages)
        EXPECT_EQ(m.dump().find(otherDevice.substr(0, 4)), std::string::npos) << m.dump();
}

}  // namespace
}  // namespace tp::server::testing
