#include "server/db/AccountWriter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/db/SqlAccountStore.h"
#include "server/db/SqlDatabase.h"

namespace tp::server {
namespace {

// Bounds one batch, so the first job of a long queue does not wait for all the others to run.
constexpr std::size_t MAX_BATCH_JOBS = 1024;

struct Job {
    AccountWriter::Post post;
    AccountWriter::Work work;
    AccountWriter::Done done;
};

void Complete(Job& job, AccountWriter::Outcome outcome) {
    if (job.post && job.done) job.post([done = std::move(job.done), outcome] { done(outcome); });
}

}  // namespace

struct AccountWriter::Lane {
    std::unique_ptr<SqlAccountStore> store;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    std::atomic<std::int64_t> commits{0};
    std::atomic<std::int64_t> jobsCommitted{0};
    std::thread thread;

    void Loop() {
        std::vector<Job> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty()) return;  // stopping, and everything submitted has run
                while (!queue.empty() && batch.size() < MAX_BATCH_JOBS) {
                    batch.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            RunBatch(batch);
            batch.clear();
        }
    }

    // A job that throws refuses itself: nothing throws out of the writer's thread.
    bool RunJob(Job& job) {
        try {
            return job.work && job.work(*store);
        } catch (...) {
            return false;
        }
    }

    void RunBatch(std::vector<Job>& batch) {
        std::vector<Outcome> outcomes(batch.size(), Outcome::Failed);
        bool committed = false;
        if (!TryBatch(batch, outcomes, false, committed)) TryBatch(batch, outcomes, true, committed);
        std::int64_t durable = 0;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!committed && outcomes[i] == Outcome::Durable) outcomes[i] = Outcome::Failed;
            if (outcomes[i] == Outcome::Durable) ++durable;
        }
        if (committed) {
            commits.fetch_add(1, std::memory_order_relaxed);
            jobsCommitted.fetch_add(durable, std::memory_order_relaxed);
        }
        for (std::size_t i = 0; i < batch.size(); ++i)
            Complete(batch[i], outcomes[i]);
    }

    // One run of the batch. False asks for the second run: the first met a failure worth retrying and kept nothing.
    // On the last run, a job that meets one is refused like any job whose change fails.
    bool TryBatch(std::vector<Job>& batch, std::vector<Outcome>& outcomes, bool last, bool& committed) {
        SqlDatabase& db = store->Database();
        const std::int64_t retryable = db.RetryableFailures();
        auto mustRetry = [&] { return !last && db.RetryableFailures() != retryable; };
        std::fill(outcomes.begin(), outcomes.end(), Outcome::Failed);
        committed = false;
        if (!db.Begin()) return !mustRetry();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // The savepoint lets a job that refuses itself take back only its own changes.
            if (!db.InTransaction() || !db.Begin()) break;
            if (RunJob(batch[i])) {
                outcomes[i] = db.Commit() ? Outcome::Durable : Outcome::Failed;
                if (outcomes[i] == Outcome::Failed) db.Rollback();
            } else {
                db.Rollback();
                outcomes[i] = Outcome::Refused;
            }
            if (mustRetry()) {
                db.Rollback();
                return false;
            }
        }
        // An I/O error inside a job may have ended the whole transaction; then nothing of the batch is kept.
        committed = db.InTransaction() && db.Commit();
        if (!committed) db.Rollback();
        return committed || !mustRetry();
    }
};

AccountWriter::AccountWriter(std::vector<std::unique_ptr<Lane>> lanes) : lanes_(std::move(lanes)) {}

AccountWriter::~AccountWriter() {
    Stop();
}

std::unique_ptr<AccountWriter> AccountWriter::Open(const std::string& location, std::string* error, int lanes) {
    std::vector<std::unique_ptr<Lane>> opened;
    for (int i = 0; i < std::max(lanes, 1); ++i) {
        auto lane = std::make_unique<Lane>();
        lane->store = SqlAccountStore::Open(location, error);
        if (!lane->store) {
            // The lanes already running end with the writer, having had nothing to do.
            AccountWriter partial(std::move(opened));
            return nullptr;
        }
        Lane* raw = lane.get();
        raw->thread = std::thread([raw] { raw->Loop(); });
        opened.push_back(std::move(lane));
    }
    return std::unique_ptr<AccountWriter>(new AccountWriter(std::move(opened)));
}

int AccountWriter::Lanes() const {
    return static_cast<int>(lanes_.size());
}

int AccountWriter::LaneOf(const std::string& key) const {
    if (key.empty() || lanes_.size() == 1) return 0;
    return static_cast<int>(std::hash<std::string>{}(key) % lanes_.size());
}

void AccountWriter::Submit(Post post, Work work, Done done, const std::string& key) {
    Job job{std::move(post), std::move(work), std::move(done)};
    Lane& lane = *lanes_[static_cast<std::size_t>(LaneOf(key))];
    {
        std::lock_guard lock(lane.mutex);
        if (!lane.stopping) {
            lane.queue.push_back(std::move(job));
            lane.wake.notify_one();
            return;
        }
    }
    Complete(job, Outcome::Failed);
}

void AccountWriter::Stop() {
    // Every lane hears it first, so that they drain side by side.
    for (auto& lane : lanes_) {
        std::lock_guard lock(lane->mutex);
        lane->stopping = true;
        lane->wake.notify_one();
    }
    for (auto& lane : lanes_)
        if (lane->thread.joinable()) lane->thread.join();
}

std::int64_t AccountWriter::Commits() const {
    std::int64_t sum = 0;
    for (const auto& lane : lanes_)
        sum += lane->commits.load(std::memory_order_relaxed);
    return sum;
}
std::int64_t AccountWriter::JobsCommitted() const {
    std::int64_t sum = 0;
    for (const auto& lane : lanes_)
        sum += lane->jobsCommitted.load(std::memory_order_relaxed);
    return sum;
}

}  // namespace tp::server
