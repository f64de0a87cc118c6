// The lobby's account changes on the writer: committed together, answered only once durable, checked in order.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <future>

#include "server/api/ApiService.h"
#include "server/api/Clock.h"
#include "server/api/LocalTableDirectory.h"
#include "server/api/LogicLoop.h"
#include "server/api/PayloadCipher.h"
#include "server/api/SimulatedStore.h"
#include "server/db/AccountWriter.h"
#include "server/db/SqlAccountStore.h"
#include "server/db/SqliteDatabase.h"
#include "tests/server/support/TestFolder.h"

namespace tp::server {
namespace {

using nlohmann::json;

constexpr const char* TRY_AGAIN = "Something went wrong. Please try again.";
constexpr std::int64_t START = 10000000;
constexpr std::int64_t BET = 1000000;

class ApiGroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("api-writer-");
        config_ = ServerConfig::Defaults();
        config_.aesKey = "0123456789abcdef0123456789abcdef";
        config_.aesIv = "abcdef9876543210";
        config_.database = dir_ / "test.db";
        config_.startChips = START;
        config_.storeKey = "store-key";
        config_.packages = {{"p1", "chips_small", 500, 1, "", "3", false, "1.00"}};
        std::string error;
        reader_ = SqlAccountStore::Open(config_.database.string(), &error);
        ASSERT_NE(reader_, nullptr) << error;
        writer_ = AccountWriter::Open(config_.database.string(), &error);
        ASSERT_NE(writer_, nullptr) << error;
        api_ = std::make_unique<ApiService>(config_, ApiService::Services{*reader_, tables_, clock_, receipts_, nullptr,
                                                                          nullptr, writer_.get(), &logic_});
        logic_.RunInBackground();
    }
    void TearDown() override {
        writer_->Stop();
        logic_.Stop();
    }

    HttpRequest Get(const std::string& endpoint, const json& payload) const {
        return {"GET", "/" + endpoint + "?id=" + *cipher_.Encrypt(payload.dump()), "", "", "127.0.0.1"};
    }
    HttpRequest Purchase(const json& payload, const std::string& orderId) const {
        std::string escaped;
        const std::string sealed = *cipher_.Encrypt(payload.dump());
        for (char c : sealed)
            escaped += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
        return {"POST", "/purchase_chips", "application/x-www-form-urlencoded",
                "playerData=" + escaped + "&order_id=" + orderId, "127.0.0.1"};
    }
    // Hands every request to the service in one task of the logic thread, as a burst of connections would, then
    // runs `handedOver` there, and waits for all answers. `onAnswer` runs on the logic thread as each answer goes.
    std::vector<json> HandleTogether(const std::vector<HttpRequest>& requests, std::function<void()> handedOver = {},
                                     std::function<void(std::size_t, const json&)> onAnswer = {}) {
        std::vector<json> answers(requests.size());
        std::promise<void> all;
        // The handing over counts as one more, so that answers given at once cannot end the wait before it ends.
        auto left = std::make_shared<std::size_t>(requests.size() + 1);
        logic_.Post([&] {
            for (std::size_t i = 0; i < requests.size(); ++i)
                api_->Handle(requests[i], [&, i, left](HttpAnswer answer) {
                    answers[i] = json::parse(cipher_.Decrypt(answer.body).value_or("null"));
                    if (onAnswer) onAnswer(i, answers[i]);
                    if (--*left == 0) all.set_value();
                });
            if (handedOver) handedOver();
            if (--*left == 0) all.set_value();
        });
        EXPECT_EQ(all.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return answers;
    }
    // A player with a session: the payload its requests carry.
    json LogIn(const std::string& device) {
        auto answer = HandleTogether(
            {Get("onUserLogin",
                 {{"playerId", device}, {"type_facebook", "false"}, {"name", device}, {"deviceId", device}})})[0];
        EXPECT_EQ(answer["status"], "success") << answer.dump();
        return {{"playerId", answer["response"]["playerId"]}, {"sessionToken", answer["response"]["sessionToken"]}};
    }
    std::vector<json> LogInMany(int count) {
        std::vector<json> players;
        for (int i = 0; i < count; ++i)
            players.push_back(LogIn("device-" + std::to_string(i)));
        return players;
    }
    HttpRequest Spin(json player) const {
        player["amount"] = std::to_string(BET);
        return Get("getSlots", player);
    }
    std::int64_t Chips(const json& player) { return reader_->BalanceOf(player["playerId"])->chips; }
    // Holds the writer in a job until the returned promise is kept, so that requests meanwhile wait together.
    std::promise<void> HoldWriter() {
        std::promise<void> release;
        auto started = std::make_shared<std::promise<void>>();
        writer_->Submit(
            logic_,
            [held = release.get_future().share(), started](SqlAccountStore&) {
                started->set_value();
                held.wait();
                return true;
            },
            [](AccountWriter::Outcome) {});
        started->get_future().wait();
        return release;
    }

    std::filesystem::path dir_;
    ServerConfig config_;
    PayloadCipher cipher_{"0123456789abcdef0123456789abcdef", "abcdef9876543210"};
    ManualWallClock clock_;
    LocalTableDirectory tables_{"127.0.0.1", {"9001"}, "wss"};
    SimulatedStore receipts_{"store-key"};
    std::unique_ptr<SqlAccountStore> reader_;  // the logic thread's connection
    LogicLoop logic_;
    std::unique_ptr<AccountWriter> writer_;
    std::unique_ptr<ApiService> api_;
};

TEST_F(ApiGroupCommitTest, SpinsThatArriveTogetherShareOneCommitAndEachAnswerIsAlreadyDurable) {
    std::vector<json> players = LogInMany(64);
    std::vector<HttpRequest> spins;
    for (const auto& player : players)
        spins.push_back(Spin(player));
    std::int64_t before = writer_->Commits();
    auto release = HoldWriter();
    std::vector<std::int64_t> committedAtAnswer(spins.size());
    auto answers = HandleTogether(
        spins, [&] { release.set_value(); },
        [&](std::size_t i, const json&) { committedAtAnswer[i] = Chips(players[i]); });
    EXPECT_EQ(writer_->Commits() - before, 2);  // the batch that held the writer, then every spin
    for (std::size_t i = 0; i < spins.size(); ++i) {
        const auto& answer = answers[i];
        ASSERT_TRUE(answer["status"] == "success" || answer["status"] == "lose") << answer.dump();
        // The logic thread's own connection already saw the change the answer tells of.
        EXPECT_EQ(answer["response"]["chips"], std::to_string(committedAtAnswer[i])) << i;
        EXPECT_EQ(committedAtAnswer[i], START - BET + std::stoll(answer["response"]["winAmount"].get<std::string>()));
    }
}

// On a writer of several lanes each player's spins still run one after the other: every answer's balance is the
// one before it less the bet plus the win.
TEST_F(ApiGroupCommitTest, OnSeveralLanesEachPlayersRequestsRunInTheOrderTheyCame) {
    std::string error;
    auto lanes = AccountWriter::Open(config_.database.string(), &error, 4);
    ASSERT_NE(lanes, nullptr) << error;
    api_ = std::make_unique<ApiService>(config_, ApiService::Services{*reader_, tables_, clock_, receipts_, nullptr,
                                                                      nullptr, lanes.get(), &logic_});
    writer_ = std::move(lanes);
    constexpr int SPINS = 8;  // of a bet each: START holds ten
    std::vector<json> players = LogInMany(8);
    std::vector<HttpRequest> spins;
    for (int i = 0; i < SPINS; ++i)
        for (const auto& player : players)
            spins.push_back(Spin(player));
    auto answers = HandleTogether(spins);
    for (std::size_t p = 0; p < players.size(); ++p) {
        std::int64_t chips = START;
        for (int i = 0; i < SPINS; ++i) {
            const auto& answer = answers[static_cast<std::size_t>(i) * players.size() + p];
            ASSERT_TRUE(answer["status"] == "success" || answer["status"] == "lose") << answer.dump();
            chips += std::stoll(answer["response"]["winAmount"].get<std::string>()) - BET;
            ASSERT_EQ(answer["response"]["chips"], std::to_string(chips)) << "player " << p << ", spin " << i;
        }
        EXPECT_EQ(Chips(players[p]), chips);
    }
}

TEST_F(ApiGroupCommitTest, RequestsInOneBatchAreCheckedInTheOrderTheyCame) {
    json player = LogIn("device");
    std::vector<HttpRequest> claims(10, Get("dailyReward", player));
    const std::string orderId = receipts_.MakeOrderId("n1", "chips_small");
    json report = player;
    report["package_name"] = "chips_small";
    std::vector<HttpRequest> purchases(5, Purchase(report, orderId));
    std::vector<HttpRequest> requests = {Spin(player)};
    requests.insert(requests.end(), claims.begin(), claims.end());
    requests.insert(requests.end(), purchases.begin(), purchases.end());

    auto release = HoldWriter();
    // A stake the tables submitted first: the spin after it sees the lower balance.
    writer_->Submit(
        logic_,
        [&](SqlAccountStore& s) { return s.Adjust(player["playerId"], BET / 2 - START, 0, "stake", 1).has_value(); },
        [](AccountWriter::Outcome) {});
    auto answers = HandleTogether(requests, [&] { release.set_value(); });

    EXPECT_EQ(answers[0]["popupMessageBody"], "You do not have enough chips for this bet.");
    EXPECT_EQ(answers[0]["response"]["chips"], std::to_string(BET / 2));
    int granted = 0;
    for (std::size_t i = 1; i <= claims.size(); ++i)
        granted += answers[i]["status"] == "success";
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(answers[2]["responseMessage"], "bonusNotReady");
    // The repeated order hears the stored answer of the first: the same record, credited once.
    const std::size_t first = 1 + claims.size();
    for (std::size_t i = first; i < requests.size(); ++i) {
        EXPECT_EQ(answers[i]["status"], "success") << answers[i].dump();
        EXPECT_EQ(answers[i], answers[first]);
    }
    EXPECT_EQ(Chips(player), BET / 2 + config_.dailyChips + 500);
}

// The disk is full for the WAL while the batch commits: no request of it may hear of a change.
TEST_F(ApiGroupCommitTest, AFailedCommitAnswersEveryRequestOfItsBatchAsFailedAndChangesNothing) {
    std::vector<json> players = LogInMany(8);
    std::vector<HttpRequest> requests;
    for (const auto& player : players) {
        requests.push_back(Spin(player));
        requests.push_back(Get("dailyReward", player));
    }
    requests.push_back(Get("onUserLogin", {{"playerId", "newcomer"}, {"type_facebook", "false"}, {"deviceId", "nd"}}));
    auto checkpoint = SqliteDatabase::Open(config_.database.string());
    ASSERT_TRUE(checkpoint->Exec("PRAGMA wal_checkpoint(TRUNCATE);"));

    auto release = HoldWriter();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = 4096;  // the emptied WAL may not grow past its header and a frame
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    auto answers = HandleTogether(requests, [&] { release.set_value(); });
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto& spun = answers[2 * i];
        EXPECT_EQ(spun["status"], "error") << spun.dump();
        EXPECT_EQ(spun["popupMessageBody"], TRY_AGAIN);
        EXPECT_EQ(spun["response"]["chips"], std::to_string(START));
        EXPECT_EQ(answers[2 * i + 1]["popupMessageBody"], TRY_AGAIN);
        EXPECT_EQ(Chips(players[i]), START);
        EXPECT_EQ(reader_->FindByPlayerId(players[i]["playerId"])->lastBonusAt, 0);
    }
    EXPECT_EQ(answers.back()["popupMessageBody"], TRY_AGAIN);
    EXPECT_FALSE(reader_->FindByLogin(LoginKind::Guest, "newcomer"));
    // With room on the disk again the same spin goes through.
    auto again = HandleTogether({requests[0]})[0];
    EXPECT_NE(again["status"], "error") << again.dump();
}

}  // namespace
}  // namespace tp::server
