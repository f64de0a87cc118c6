/*
 * Queues tasks in an io_context that one thread works through, either the caller of Run or the
 * thread from RunInBackground. The work guard keeps Run waiting while the queue is empty; Stop
 * ends it, and the destructor then joins the thread.
 */
#include "server/api/LogicLoop.h"

#include <pthread.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <optional>
#include <thread>

namespace tp::server {

namespace net = boost::asio;

struct LogicLoop::Impl {
    net::io_context context{1};
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(context);
    std::optional<net::signal_set> signals;
    std::thread thread;
};

LogicLoop::LogicLoop() : impl_(std::make_unique<Impl>()) {}

LogicLoop::~LogicLoop() {
    Stop();
    // Destroying a thread that is still joinable would terminate the process.
    if (impl_->thread.joinable()) impl_->thread.join();
}

void LogicLoop::Post(Task task) { net::post(impl_->context, std::move(task)); }

void LogicLoop::Run() { impl_->context.run(); }

void LogicLoop::Stop() {
    impl_->work.reset();
    // Tasks still in the queue are not run after this.
    impl_->context.stop();
}

void LogicLoop::RunInBackground(const char* threadName) {
    impl_->thread = std::thread([this, threadName] {
        pthread_setname_np(pthread_self(), threadName);
        Run();
    });
}

void LogicLoop::StopOnSignals(Task onSignal) {
    impl_->signals.emplace(impl_->context, SIGINT, SIGTERM);
    impl_->signals->async_wait([onSignal = std::move(onSignal)](const boost::system::error_code& error, int) {
        // A cancelled wait arrives as an error and must not look like a signal.
        if (!error) onSignal();
    });
}

}  // namespace tp::server
