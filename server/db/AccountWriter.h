#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

class SqlAccountStore;

// The writer of the account database, in lanes: each lane's own thread owns a write connection. Jobs of a lane
// that wait together are run in one transaction with one full sync (group commit), each inside its own savepoint,
// in the order they were submitted. A job's lane follows from its key (a player, table or process id), so the jobs
// of one key keep their order while those of different keys commit side by side; the database's own checks keep
// balances right between lanes. A job's completion is posted back to its caller once the batch is durable or has
// failed, never before: an answer built there may say the change is done.
class AccountWriter {
public:
    // Runs on the writer's thread inside the batch; false refuses the job and rolls back its changes alone. A batch
    // that meets a failure the engine asks to retry (PostgreSQL: a serialization failure or deadlock) is rolled
    // back and run once more from its start, so a job's work may run twice; a job meeting one again is refused.
    using Work = std::function<bool(SqlAccountStore& store)>;
    enum class Outcome {
        Durable,  // the job's changes are committed and synced
        Refused,  // the job refused itself; nothing of it is kept
        Failed,   // the batch could not begin or commit; nothing of any of its jobs is kept
    };
    using Done = std::function<void(Outcome)>;
    // Runs a completion on the caller's thread (a LogicLoop's Post fits).
    using Post = std::function<void(std::function<void()>)>;

    // Opens a connection to the database for each of `lanes` lanes (`location` as SqlDatabase::Open takes it).
    static std::unique_ptr<AccountWriter> Open(const std::string& location, std::string* error = nullptr,
                                               int lanes = 1);
    ~AccountWriter();
    AccountWriter(const AccountWriter&) = delete;
    AccountWriter& operator=(const AccountWriter&) = delete;

    // Safe from any thread. Runs on the lane of `key` (the first lane when it is empty). After Stop the job is not
    // run and its completion hears Failed.
    void Submit(Post post, Work work, Done done, const std::string& key = {});
    // The same, posting to `loop` (anything with Post(std::function<void()>), such as a LogicLoop).
    template <class Loop>
    void Submit(Loop& loop, Work work, Done done, const std::string& key = {}) {
        Submit([&loop](std::function<void()> task) { loop.Post(std::move(task)); }, std::move(work), std::move(done),
               key);
    }
    // A job with a result: `work` returns nullopt to refuse itself; `done` hears the result once it is durable,
    // and nullopt when the job refused itself or the batch failed.
    template <class Result, class Loop>
    void Run(Loop& loop, std::function<std::optional<Result>(SqlAccountStore&)> work,
             std::function<void(std::optional<Result>)> done, const std::string& key = {}) {
        auto slot = std::make_shared<std::optional<Result>>();
        Submit(
            loop,
            [slot, work = std::move(work)](SqlAccountStore& store) {
                *slot = work(store);
                return slot->has_value();
            },
            [slot, done = std::move(done)](Outcome outcome) {
                done(outcome == Outcome::Durable ? std::move(*slot) : std::nullopt);
            },
            key);
    }

    // How many lanes there are, and the one that runs the jobs of `key`: state a job keeps per thread can be kept
    // per lane.
    int Lanes() const;
    int LaneOf(const std::string& key) const;

    // Runs every job submitted so far on every lane, then ends the lanes' threads; later jobs fail at once. Safe to
    // call twice.
    void Stop();

    // Batches committed so far, and jobs they held, over all lanes (for tests and benchmarks).
    std::int64_t Commits() const;
    std::int64_t JobsCommitted() const;

private:
    struct Lane;
    explicit AccountWriter(std::vector<std::unique_ptr<Lane>> lanes);
    std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace tp::server
