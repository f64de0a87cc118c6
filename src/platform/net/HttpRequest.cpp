/*
 * Ends a request once, either with the client's response or by a cancel, and works out its
 * progress from counters that the worker thread updates meanwhile.
 */
#include "platform/net/HttpRequest.h"

namespace tp {

HttpRequest::HttpRequest(std::string url, Completion completion, std::function<void()> wakeWorker)
    : url_(std::move(url)), completion_(std::move(completion)), wakeWorker_(std::move(wakeWorker)) {}

float HttpRequest::Progress() const {
    if (done_) return 1.0f;
    // Each counter is loaded once, because the worker may change it between the check and the
    // division. With 50 of 200 bytes received the result is 0.25.
    const std::int64_t expected = transfer_->expected;
    if (expected <= 0) return 0.0f;
    const std::int64_t received = transfer_->received;
    return received >= expected ? 1.0f : static_cast<float>(static_cast<double>(received) / static_cast<double>(expected));
}

void HttpRequest::Cancel() {
    if (done_) return;
    transfer_->cancelled = true;
    Complete(HttpResponse{0, {}, "cancelled"}, false);
    if (wakeWorker_) wakeWorker_();
}

void HttpRequest::Complete(HttpResponse response, bool runCompletion) {
    if (done_) return;
    response_ = std::move(response);
    done_ = true;
    wakeWorker_ = nullptr;
    // Moved out first: the completion may drop the last other reference to this request.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (runCompletion && completion) completion(response_);
}

}  // namespace tp
