#include "server/table/QueuePump.h"
#include "server/table/SteadyTimerService.h"

#include "platform/engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tp::server {
namespace {

using namespace std::chrono_literals;

// A logic thread of its own: tasks posted from anywhere run here, in order.
class TestLoop {
public:
    void Post(std::function<void()> task) { queue.Post(std::move(task)); }
    // Runs posted work on the calling thread until `done` holds (or a generous limit passes: a failure).
    template <class Done>
    bool RunUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            if (queue.Drain() == 0) std::this_thread::sleep_for(200us);
        }
        return true;
    }
    MainThreadQueue queue;
};

TEST(SteadyTimerServiceTest, RunsDueCallbacksOnTheLoopInDeadlineOrderAndNeverACancelledOne) {
    TestLoop loop;
    const auto owner = std::this_thread::get_id();
    SteadyTimerService timers([&loop](std::function<void()> task) { loop.Post(std::move(task)); });
    std::vector<int> ran;
    bool onLoop = true;
    auto record = [&](int n) {
        return [&, n] {
            onLoop = onLoop && std::this_thread::get_id() == owner;
            ran.push_back(n);
        };
    };
    timers.After(0.03, record(3));
    const TimerId cancelled = timers.After(0.02, record(99));
    timers.After(0.01, record(1));
    timers.After(0.02, record(2));
    timers.Cancel(cancelled);
    // Two timers due at once: the first cancels the second, which then never runs though its time has come.
    TimerId second = 0;
    timers.After(0.005, [&] { timers.Cancel(second); });
    second = timers.After(0.005, record(98));
    const double before = timers.Now();
    ASSERT_TRUE(loop.RunUntil([&] { return ran.size() >= 3; }));
    std::this_thread::sleep_for(20ms);
    loop.queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(onLoop);
    EXPECT_GE(timers.Now() - before, 0.03);
    timers.Cancel(cancelled);  // twice: nothing
}

TEST(SteadyTimerServiceTest, NothingRunsOnceTheServiceIsGone) {
    TestLoop loop;
    std::atomic<int> ran{0};
    {
        SteadyTimerService timers([&loop](std::function<void()> task) { loop.Post(std::move(task)); });
        timers.After(0, [&] { ++ran; });
        std::this_thread::sleep_for(20ms);  // due and posted, not yet run
    }
    loop.queue.Drain();
    EXPECT_EQ(ran, 0);
}

TEST(QueuePumpTest, BringsNetworkWorkOntoTheLoopAndSurvivesAThrowingTask) {
    TestLoop loop;
    MainThreadQueue network;
    int errors = 0;
    QueuePump pump(network, [&loop](std::function<void()> task) { loop.Post(std::move(task)); }, 200us,
                   [&](std::exception_ptr) { ++errors; });
    std::vector<int> ran;
    std::thread poster([&] {
        network.Post([&] { ran.push_back(1); });
        network.Post([] { throw std::runtime_error("bad event"); });
        network.Post([&] { ran.push_back(2); });
    });
    poster.join();
    ASSERT_TRUE(loop.RunUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(errors, 1);
    pump.Stop();
    network.Post([&] { ran.push_back(3); });
    std::this_thread::sleep_for(5ms);
    loop.queue.Drain();
    EXPECT_EQ(ran.size(), 2u);
}

}  // namespace
}  // namespace tp::server
