#pragma once

#include "platform/engine/AsyncOperation.h"
#include "platform/net/HttpResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tp {

// Handle of one request started by HttpClient. Everything here is read and called on the main thread; the
// progress counters are written by the client's worker thread, hence atomic.
class HttpRequest : public AsyncOperation {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // Shared with the worker thread.
    struct Transfer {
        std::atomic<bool> cancelled{false};
        std::atomic<std::int64_t> received{0};
        std::atomic<std::int64_t> expected{-1};  // -1 while the size is unknown
    };

    HttpRequest(std::string url, Completion completion, std::function<void()> wakeWorker);

    bool IsDone() const override { return done_; }
    // 1 once done; before that received / expected when the size is known, else 0.
    float Progress() const override;

    const std::string& Url() const { return url_; }
    // Valid once IsDone().
    const HttpResponse& Response() const { return response_; }
    bool Succeeded() const { return done_ && response_.Succeeded(); }
    long StatusCode() const { return response_.statusCode; }
    const std::string& Body() const { return response_.body; }
    const std::string& Error() const { return response_.error; }
    bool IsCancelled() const { return transfer_->cancelled; }

    std::int64_t BytesReceived() const { return transfer_->received; }
    std::int64_t BytesExpected() const { return transfer_->expected; }

    // Stops the transfer. The request is done at once with the error "cancelled"; its completion never runs.
    void Cancel();

    // The client's side: finish with a response and run the completion (once; later calls do nothing).
    void Complete(HttpResponse response, bool runCompletion);
    const std::shared_ptr<Transfer>& SharedTransfer() const { return transfer_; }

private:
    std::string url_;
    Completion completion_;
    std::function<void()> wakeWorker_;
    std::shared_ptr<Transfer> transfer_ = std::make_shared<Transfer>();
    HttpResponse response_;
    bool done_ = false;
};

}  // namespace tp
