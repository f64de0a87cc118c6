#include "server/db/AccountWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

#include "server/db/SqlAccountStore.h"
#include "server/db/SqlTransaction.h"
#include "server/db/SqliteDatabase.h"
#include "tests/server/db/TestDatabases.h"
#include "tests/server/support/TestFolder.h"

namespace tp::server {
namespace {

using Outcome = AccountWriter::Outcome;

// Completions land here, on the test's thread, as they would on a logic loop.
class Inbox {
public:
    void Post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        arrived_.notify_all();
    }
    // Runs completions until `count` have run in all.
    void RunUntil(std::size_t count) {
        while (ran_ < count) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(20), [this] { return !tasks_.empty(); }))
                    << "no completion after " << ran_;
                task = std::move(tasks_.front());
                tasks_.erase(tasks_.begin());
            }
            task();
            ++ran_;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::function<void()>> tasks_;
    std::size_t ran_ = 0;
};

// Runs on SQLite and PostgreSQL; the cases that need SQLite's file are in SqliteAccountWriterTest.
class AccountWriterTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("writer-");
        path_ = FreshDatabase(GetParam(), dir_);
        ASSERT_FALSE(path_.empty());
        std::string error;
        reader_ = SqlAccountStore::Open(path_, &error);
        ASSERT_NE(reader_, nullptr) << error;
        writer_ = AccountWriter::Open(path_, &error);
        ASSERT_NE(writer_, nullptr) << error;
        player_ = reader_->Create({LoginKind::Guest, "p", "p", 1000, 0})->playerId;
    }
    std::int64_t Chips() { return reader_->BalanceOf(player_)->chips; }
    // Submits `work`, noting its outcome at `index` of outcomes_.
    void Submit(AccountWriter::Work work) { SubmitFor({}, std::move(work)); }
    // Holds the writer in a job until the returned promise is kept, so that what is submitted meanwhile waits.
    std::promise<void> HoldWriter() {
        std::promise<void> release;
        auto started = std::make_shared<std::promise<void>>();
        Submit([held = release.get_future().share(), started](SqlAccountStore&) {
            started->set_value();
            held.wait();
            return true;
        });
        started->get_future().wait();
        return release;
    }

    // Replaces the writer by one of `lanes` lanes.
    void OpenLanes(int lanes) {
        writer_.reset();
        std::string error;
        writer_ = AccountWriter::Open(path_, &error, lanes);
        ASSERT_NE(writer_, nullptr) << error;
        ASSERT_EQ(writer_->Lanes(), lanes);
    }
    // A key whose jobs run on `lane`.
    std::string KeyOnLane(int lane) {
        for (int i = 0;; ++i)
            if (std::string key = "key-" + std::to_string(i); writer_->LaneOf(key) == lane) return key;
    }
    // Submits `work` on the lane of `key`, noting its outcome as Submit does.
    void SubmitFor(const std::string& key, AccountWriter::Work work) {
        std::size_t index = outcomes_.size();
        outcomes_.push_back(std::nullopt);
        writer_->Submit(
            inbox_, std::move(work), [this, index](Outcome outcome) { outcomes_[index] = outcome; }, key);
    }

    std::filesystem::path dir_;
    std::string path_;                         // the file or URL
    std::unique_ptr<SqlAccountStore> reader_;  // the logic thread's connection
    Inbox inbox_;
    std::unique_ptr<AccountWriter> writer_;
    std::string player_;
    std::vector<std::optional<Outcome>> outcomes_;
};

using SqliteAccountWriterTest = AccountWriterTest;
INSTANTIATE_TEST_SUITE_P(Engines, AccountWriterTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, SqliteAccountWriterTest, ::testing::Values(Engine::Sqlite), EngineName);

TEST_P(AccountWriterTest, JobsThatWaitTogetherShareOneCommitAndRunInOrder) {
    auto release = HoldWriter();
    std::vector<int> order;
    constexpr int JOBS = 200;
    for (int i = 0; i < JOBS; ++i)
        Submit([this, i, &order](SqlAccountStore& store) {
            order.push_back(i);
            return store.Adjust(player_, 1, 0, "test", 1).has_value();
        });
    release.set_value();
    inbox_.RunUntil(JOBS + 1);
    EXPECT_EQ(writer_->Commits(), 2);  // the holding job's batch, then everything that waited for it
    EXPECT_EQ(writer_->JobsCommitted(), JOBS + 1);
    for (int i = 0; i < JOBS; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    for (const auto& outcome : outcomes_)
        EXPECT_EQ(outcome, Outcome::Durable);
    EXPECT_EQ(Chips(), 1000 + JOBS);
}

TEST_P(AccountWriterTest, AJobRefusedByItsOwnRuleRollsBackAloneInsideTheBatch) {
    std::string other = reader_->Create({LoginKind::Guest, "o", "o", 0, 0})->playerId;
    const AccountStore::Purchase order{"order-1", player_, "purchase_chips", "pack", 50, 0, false};
    auto makeAnswer = [](const AccountBalance&, bool) { return std::string("ok"); };
    struct Case {
        const char* name;
        AccountWriter::Work work;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"a spend", [&](SqlAccountStore& s) { return s.Adjust(player_, -100, 0, "t", 1).has_value(); },
         Outcome::Durable},
        {"an overdraft", [&](SqlAccountStore& s) { return s.Adjust(other, -1, 0, "t", 1).has_value(); },
         Outcome::Refused},
        {"a change, then a refusal of its own",
         [&](SqlAccountStore& s) {
             s.Adjust(other, 7, 0, "t", 1);
             return false;
         },
         Outcome::Refused},
        {"a purchase", [&](SqlAccountStore& s) { return s.CreditPurchase(order, 1, makeAnswer)->credited; },
         Outcome::Durable},
        {"the same order again", [&](SqlAccountStore& s) { return s.CreditPurchase(order, 1, makeAnswer)->credited; },
         Outcome::Refused},
        // A store change that refuses itself takes back only its own part of the job.
        {"a kept change around a refused settlement",
         [&](SqlAccountStore& s) {
             bool settled = s.Settle({{player_, 5, 0}, {other, -1, 0}}, "t", 1);
             return !settled && s.SetSetting("kept", "yes");
         },
         Outcome::Durable},
        {"a job that throws", [](SqlAccountStore&) -> bool { throw std::runtime_error("broken"); }, Outcome::Refused},
    };
    auto release = HoldWriter();
    for (const auto& c : cases)
        Submit(c.work);
    release.set_value();
    inbox_.RunUntil(cases.size() + 1);
    EXPECT_EQ(writer_->Commits(), 2);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes_[i + 1], cases[i].outcome) << cases[i].name;
    EXPECT_EQ(Chips(), 1000 - 100 + 50);
    EXPECT_EQ(reader_->BalanceOf(other)->chips, 0);
    EXPECT_EQ(reader_->Setting("kept"), "yes");
}

TEST_P(AccountWriterTest, AStakeSubmittedFirstIsSeenByTheSpendAfterIt) {
    auto release = HoldWriter();
    std::optional<AccountBalance> staked, spent;
    writer_->Run<AccountBalance>(
        inbox_, [this](SqlAccountStore& s) { return s.Adjust(player_, -600, 0, "stake", 1); },
        [&](std::optional<AccountBalance> balance) { staked = balance; });
    writer_->Run<AccountBalance>(
        inbox_, [this](SqlAccountStore& s) { return s.Adjust(player_, -1000, 0, "spin", 1); },
        [&](std::optional<AccountBalance> balance) { spent = balance; });
    release.set_value();
    inbox_.RunUntil(3);
    ASSERT_TRUE(staked);
    EXPECT_EQ(staked->chips, 400);
    EXPECT_FALSE(spent);
    EXPECT_EQ(Chips(), 400);
}

// Makes the disk full for the WAL while a batch commits: the file may not grow past its present size.
TEST_P(SqliteAccountWriterTest, AFailedCommitRefusesEveryJobOfTheBatchAndChangesNothing) {
    auto checkpoint = SqliteDatabase::Open(path_);
    ASSERT_TRUE(checkpoint->Exec("PRAGMA wal_checkpoint(TRUNCATE);"));
    auto release = HoldWriter();
    constexpr int JOBS = 40;
    const std::string big(8000, 'x');  // 320 kB in all: more than the file holds, less than SQLite's page cache
    for (int i = 0; i < JOBS; ++i)
        Submit([this, i, &big](SqlAccountStore& s) {
            return s.Adjust(player_, 1, 0, "t", 1) && s.SetSetting("big" + std::to_string(i), big);
        });
    // The holding job's batch writes nothing, so it commits under the limit too.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path_)) + 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    release.set_value();
    inbox_.RunUntil(JOBS + 1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(outcomes_[0], Outcome::Durable);
    for (int i = 1; i <= JOBS; ++i)
        EXPECT_EQ(outcomes_[static_cast<std::size_t>(i)], Outcome::Failed) << i;
    EXPECT_EQ(writer_->Commits(), 1);
    EXPECT_EQ(Chips(), 1000);
    EXPECT_FALSE(reader_->Setting("big0"));
    // The writer goes on once the disk has room again.
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    inbox_.RunUntil(JOBS + 2);
    EXPECT_EQ(outcomes_.back(), Outcome::Durable);
    EXPECT_EQ(Chips(), 1001);
}

TEST_P(SqliteAccountWriterTest, ABatchThatCannotBeginFailsEveryJob) {
    // Another process holds the write lock longer than the writer's busy timeout allows.
    auto other = SqliteDatabase::Open(path_);
    ASSERT_TRUE(other->Exec("BEGIN EXCLUSIVE;"));
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    inbox_.RunUntil(1);
    other->Rollback();
    EXPECT_EQ(outcomes_[0], Outcome::Failed);
    EXPECT_EQ(Chips(), 1000);
}

TEST_P(AccountWriterTest, JobsAfterStopFailAndEverythingBeforeRuns) {
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    writer_->Stop();
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    inbox_.RunUntil(2);
    EXPECT_EQ(outcomes_[0], Outcome::Durable);
    EXPECT_EQ(outcomes_[1], Outcome::Failed);
    EXPECT_EQ(Chips(), 1001);
}

// A process killed right after it answered: the change the answer told of is in the file.
TEST_P(AccountWriterTest, AnAnsweredChangeSurvivesAKill) {
    // No connection crosses the fork: the child opens its own.
    writer_.reset();
    reader_.reset();
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answers[0]);
        auto writer = AccountWriter::Open(path_);
        if (!writer) _exit(2);
        // Completions run on the writer's thread here: the child has no loop.
        AccountWriter::Post now = [](std::function<void()> task) { task(); };
        for (int i = 0;; ++i) {
            std::promise<Outcome> done;
            writer->Submit(
                now, [this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); },
                [&done](Outcome outcome) { done.set_value(outcome); });
            if (done.get_future().get() != Outcome::Durable) _exit(3);
            char answer = 'y';
            if (write(answers[1], &answer, 1) != 1) _exit(4);
        }
    }
    close(answers[1]);
    char answer = 0;
    int answered = 0;
    while (answered < 25 && read(answers[0], &answer, 1) == 1)
        ++answered;
    kill(child, SIGKILL);
    // The answers the child sent before it died, read to the end.
    while (read(answers[0], &answer, 1) == 1)
        ++answered;
    close(answers[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    reader_ = SqlAccountStore::Open(path_);
    ASSERT_NE(reader_, nullptr);
    EXPECT_GE(answered, 25);
    // Every answered change is there; at most the one in flight when the kill came is there unanswered.
    EXPECT_GE(Chips(), 1000 + answered);
    EXPECT_LE(Chips(), 1000 + answered + 1);
}

// Two processes' writers, each with its own connection, spending one balance at the same time.
TEST_P(AccountWriterTest, TwoWritersSpendingOneBalanceNeverTakeItBelowZero) {
    std::string error;
    auto second = AccountWriter::Open(path_, &error);
    ASSERT_NE(second, nullptr) << error;
    constexpr int SPENDS = 15;  // of 100 from 1000 on each writer: ten can pass in all
    for (int i = 0; i < SPENDS; ++i)
        for (AccountWriter* writer : {writer_.get(), second.get()}) {
            std::size_t index = outcomes_.size();
            outcomes_.push_back(std::nullopt);
            writer->Submit(
                inbox_, [this](SqlAccountStore& s) { return s.Adjust(player_, -100, 0, "spend", 1).has_value(); },
                [this, index](Outcome outcome) { outcomes_[index] = outcome; });
        }
    inbox_.RunUntil(2 * SPENDS);
    int durable = 0;
    for (const auto& outcome : outcomes_) {
        ASSERT_TRUE(outcome == Outcome::Durable || outcome == Outcome::Refused);
        durable += outcome == Outcome::Durable;
    }
    EXPECT_EQ(durable, 10);
    EXPECT_EQ(Chips(), 0);
}

TEST_P(AccountWriterTest, JobsOfOneKeyKeepTheirOrderAcrossLanesAndStopDrainsEveryLane) {
    OpenLanes(4);
    constexpr int KEYS = 8;
    constexpr int JOBS = 60;  // of each key, interleaved with the others'
    std::vector<std::string> players;
    std::vector<int> lanesUsed;
    for (int k = 0; k < KEYS; ++k) {
        players.push_back(reader_->Create({LoginKind::Guest, "k" + std::to_string(k), "k", 0, 0})->playerId);
        lanesUsed.push_back(writer_->LaneOf(players.back()));
    }
    std::sort(lanesUsed.begin(), lanesUsed.end());
    lanesUsed.erase(std::unique(lanesUsed.begin(), lanesUsed.end()), lanesUsed.end());
    ASSERT_GT(lanesUsed.size(), 1u);
    // Each key's list is touched only on its lane's thread.
    std::vector<std::vector<int>> ran(KEYS);
    for (int i = 0; i < JOBS; ++i)
        for (int k = 0; k < KEYS; ++k)
            SubmitFor(players[k], [&ran, &players, k, i](SqlAccountStore& s) {
                ran[k].push_back(i);
                // Job i finds exactly i chips, left by the one before it: out of order, it is refused.
                auto left = i == 0 ? s.BalanceOf(players[k]) : s.Adjust(players[k], -i, 0, "t", 1);
                return left && left->chips == 0 && s.Adjust(players[k], i + 1, 0, "t", 1).has_value();
            });
    writer_->Stop();
    SubmitFor(players[0], [](SqlAccountStore&) { return true; });
    inbox_.RunUntil(outcomes_.size());
    EXPECT_EQ(outcomes_.back(), Outcome::Failed);
    outcomes_.pop_back();
    for (const auto& outcome : outcomes_)
        ASSERT_EQ(outcome, Outcome::Durable);
    EXPECT_EQ(writer_->JobsCommitted(), KEYS * JOBS);
    EXPECT_GE(writer_->Commits(), static_cast<std::int64_t>(lanesUsed.size()));
    for (int k = 0; k < KEYS; ++k) {
        ASSERT_EQ(ran[k].size(), static_cast<std::size_t>(JOBS)) << k;
        for (int i = 0; i < JOBS; ++i)
            ASSERT_EQ(ran[k][static_cast<std::size_t>(i)], i) << "key " << k;
        EXPECT_EQ(reader_->BalanceOf(players[k])->chips, JOBS) << k;
    }
}

using PostgresAccountWriterTest = AccountWriterTest;
INSTANTIATE_TEST_SUITE_P(Engines, PostgresAccountWriterTest, ::testing::Values(Engine::Postgres), EngineName);

// Each lane holds a batch open at the same time: the first lane's job waits, inside its batch, for the second's
// to run. On one lane the two would wait for each other.
TEST_P(PostgresAccountWriterTest, JobsOfDifferentKeysCommitSideBySide) {
    OpenLanes(2);
    std::string other = reader_->Create({LoginKind::Guest, "o", "o", 0, 0})->playerId;
    struct Latch {
        std::promise<void> holding, released;
    };
    auto latch = std::make_shared<Latch>();
    constexpr auto BOUND = std::chrono::seconds(10);
    SubmitFor(KeyOnLane(0), [this, latch, BOUND](SqlAccountStore& s) {
        bool changed = s.Adjust(player_, 1, 0, "t", 1).has_value();
        latch->holding.set_value();
        return changed && latch->released.get_future().wait_for(BOUND) == std::future_status::ready;
    });
    SubmitFor(KeyOnLane(1), [&other, latch, BOUND](SqlAccountStore& s) {
        bool held = latch->holding.get_future().wait_for(BOUND) == std::future_status::ready;
        bool changed = s.Adjust(other, 2, 0, "t", 1).has_value();
        latch->released.set_value();
        return held && changed;
    });
    inbox_.RunUntil(2);
    EXPECT_EQ(outcomes_[0], Outcome::Durable);
    EXPECT_EQ(outcomes_[1], Outcome::Durable);
    EXPECT_EQ(writer_->Commits(), 2);
    EXPECT_EQ(Chips(), 1001);
    EXPECT_EQ(reader_->BalanceOf(other)->chips, 2);
}

// A constraint checked only at the commit fails one lane's batch while the other lane's stays open.
TEST_P(PostgresAccountWriterTest, AFailedCommitOnOneLaneFailsOnlyThatLanesBatch) {
    ASSERT_TRUE(reader_->Database().Exec("CREATE TABLE once_only (v INTEGER UNIQUE DEFERRABLE INITIALLY DEFERRED)"));
    OpenLanes(2);
    std::string other = reader_->Create({LoginKind::Guest, "o", "o", 0, 0})->playerId;
    const std::string failing = KeyOnLane(0);
    std::promise<void> failed;
    auto open = std::make_shared<std::promise<void>>();
    // The other lane's batch: open before the failing one begins, committed after it failed.
    SubmitFor(KeyOnLane(1), [&other, open, seen = failed.get_future().share()](SqlAccountStore& s) {
        bool changed = s.Adjust(other, 2, 0, "t", 1).has_value();
        open->set_value();
        return changed && seen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    open->get_future().wait();
    // Held, so that the two jobs after it wait together and make one batch.
    std::promise<void> release;
    auto started = std::make_shared<std::promise<void>>();
    SubmitFor(failing, [held = release.get_future().share(), started](SqlAccountStore&) {
        started->set_value();
        held.wait();
        return true;
    });
    started->get_future().wait();
    SubmitFor(failing, [this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    SubmitFor(failing, [](SqlAccountStore& s) {
        return s.Database().Exec("INSERT INTO once_only VALUES (1)") &&
               s.Database().Exec("INSERT INTO once_only VALUES (1)");
    });
    release.set_value();
    inbox_.RunUntil(3);
    failed.set_value();
    inbox_.RunUntil(4);
    EXPECT_EQ(outcomes_[1], Outcome::Durable);
    EXPECT_EQ(outcomes_[2], Outcome::Failed);
    EXPECT_EQ(outcomes_[3], Outcome::Failed);
    EXPECT_EQ(outcomes_[0], Outcome::Durable);
    EXPECT_EQ(Chips(), 1000);
    EXPECT_EQ(reader_->BalanceOf(other)->chips, 2);
    // The failed lane goes on.
    SubmitFor(failing, [this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    inbox_.RunUntil(5);
    EXPECT_EQ(outcomes_[4], Outcome::Durable);
    EXPECT_EQ(Chips(), 1001);
}

// Another process takes the rows in the opposite order, so the engine breaks the deadlock by failing the writer's
// batch. The writer runs the batch once more: that keeps every job, and when the second run meets a deadlock too,
// the job it hit is refused and nothing of it is kept.
TEST_P(PostgresAccountWriterTest, ABatchFailedByADeadlockRunsOnceMoreThenRefusesTheJobHit) {
    struct Case {
        int deadlocks;
        Outcome second;
        std::int64_t otherChips;
    };
    std::size_t completions = 0;
    for (const Case& c : {Case{1, Outcome::Durable, 1000 + 20 + 1}, Case{2, Outcome::Refused, 1000 + 1}}) {
        SCOPED_TRACE(c.deadlocks);
        std::string other =
            reader_->Create({LoginKind::Guest, "o" + std::to_string(c.deadlocks), "o", 1000, 0})->playerId;
        ASSERT_TRUE(reader_->Adjust(player_, 1000 - Chips(), 0, "reset", 1));
        auto rival = SqlDatabase::Open(path_);
        // The writer's session notices each cycle first (the test cluster's 200 ms); the rival would wait longer.
        ASSERT_TRUE(rival && rival->Exec("SET deadlock_timeout = '60s'"));
        auto lock = [&](const std::string& player) {
            return rival->Prepare("UPDATE accounts SET chips = chips + 1 WHERE player_id = ?1").Bind(1, player).Run();
        };
        ASSERT_TRUE(rival->Begin() && lock(other));
        std::promise<void> taken[2];
        // The second run waits until the rival has had player_'s row and given it back: otherwise it could take
        // the row first and meet a second deadlock that this case does not ask for.
        std::promise<void> rivalDone;
        auto rivalDoneSeen = rivalDone.get_future().share();
        auto runs = std::make_shared<std::atomic<int>>(0);
        outcomes_.clear();
        auto release = HoldWriter();
        Submit([this, runs, &taken, rivalDoneSeen](SqlAccountStore& s) {
            const int run = runs->fetch_add(1);
            if (run == 1) rivalDoneSeen.wait_for(std::chrono::seconds(10));
            bool ok = s.Adjust(player_, 10, 0, "t", 1).has_value();
            if (run < 2) taken[run].set_value();
            return ok;
        });
        Submit([&other](SqlAccountStore& s) { return s.Adjust(other, 20, 0, "t", 1).has_value(); });
        release.set_value();
        for (int i = 0; i < c.deadlocks; ++i) {
            // The writer holds player_'s row and then waits for other's; the rival asks for player_'s: a cycle,
            // whatever the order in which the two get there. The rival gives player_'s row back at once.
            taken[i].get_future().wait();
            ASSERT_TRUE(rival->Begin());
            ASSERT_TRUE(lock(player_)) << rival->LastError();
            rival->Rollback();
            if (i == 0) rivalDone.set_value();
        }
        ASSERT_TRUE(rival->Commit());
        inbox_.RunUntil(completions += outcomes_.size());
        EXPECT_EQ(outcomes_[1], Outcome::Durable);
        EXPECT_EQ(outcomes_[2], c.second);
        EXPECT_EQ(*runs, 2);
        EXPECT_EQ(Chips(), 1000 + 10);
        EXPECT_EQ(reader_->BalanceOf(other)->chips, c.otherChips);
    }
}

TEST_P(PostgresAccountWriterTest, WhileTheDatabaseIsDownBatchesFailAndAfterwardsTheyCommit) {
    auto* cluster = SharedPostgres();
    ASSERT_TRUE(cluster->Pause());
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 1, 0, "t", 1).has_value(); });
    inbox_.RunUntil(1);
    ASSERT_TRUE(cluster->Resume());
    Submit([this](SqlAccountStore& s) { return s.Adjust(player_, 2, 0, "t", 1).has_value(); });
    inbox_.RunUntil(2);
    EXPECT_EQ(outcomes_[0], Outcome::Failed);
    EXPECT_EQ(outcomes_[1], Outcome::Durable);
    // The reader's connection, closed by the restart while idle, is made anew by its first call.
    auto balance = reader_->BalanceOf(player_);
    ASSERT_TRUE(balance) << reader_->Database().LastError();
    EXPECT_EQ(balance->chips, 1002);
}

}  // namespace
}  // namespace tp::server
