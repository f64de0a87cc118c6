/*
 * Runs HTTP transfers on one worker thread and brings their results back through the main-thread
 * queue. Start registers a request as live and puts a transfer in the locked incoming list; Run
 * picks it up, drives it with curl's multi interface and calls Deliver, whose posted function
 * finds the request by id and completes it. The worker never touches the live map, which therefore
 * has no lock. Requests and posted functions hold only weak pointers to the client's state, so
 * both may outlive the client.
 */
#include "platform/net/HttpClient.h"

#include "platform/engine/MainThreadQueue.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace tp {

namespace {

void InitCurlOnce() {
    // Global setup is per process, not per client; call_once also makes a second thread wait until
    // it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns nullopt if the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two styles differ in two marks: form style keeps '*' and escapes '~', the other does the
// reverse.
bool IsUnreserved(unsigned char c, bool formStyle) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (formStyle) return c == '*' || c == '-' || c == '.' || c == '_';
    return c == '-' || c == '.' || c == '_' || c == '~';
}

// Works byte by byte: "a b~" becomes "a+b%7E" in form style and "a%20b~" otherwise, and a
// multi-byte UTF-8 character becomes one escape per byte.
std::string PercentEncode(std::string_view text, bool formStyle) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Where char is signed, a byte above 127 would be negative and give a bad index into HEX.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c, formStyle)) {
            out.push_back(ch);
        } else if (formStyle && c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

// One transfer as the worker thread sees it.
struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    std::string postBody;
    bool isPost = false;
    // Shared with the HttpRequest: progress goes out through it and the cancel flag comes in.
    std::shared_ptr<HttpRequest::Transfer> shared;
    // Null until the worker creates it in Run.
    CURL* easy = nullptr;
    std::string body;
    std::size_t maxBody = 0;
    bool bodyTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle must have left the multi handle before this; each path in Run that drops an
        // added transfer removes it first.
        if (easy) curl_easy_cleanup(easy);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // A body of exactly maxBody still passes. With a limit of 10 and 8 bytes held, a chunk of 3 is
    // refused. The flag lets Outcome name the reason, as curl itself reports just a write error.
    if (transfer->body.size() + bytes > transfer->maxBody) {
        transfer->bodyTooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->shared->received = static_cast<std::int64_t>(downloadNow);
    // curl passes 0 while the total size is unknown, so expected is left as it was.
    if (downloadTotal > 0) transfer->shared->expected = static_cast<std::int64_t>(downloadTotal);
    // A nonzero result makes curl abort the transfer.
    return transfer->shared->cancelled ? 1 : 0;
}

}  // namespace

// The part the worker thread shares with the main thread: guarded by `mutex`, except the multi handle, which
// only the worker uses (curl_multi_wakeup is safe from any thread).
struct WorkerShared {
    std::mutex mutex;
    // Filled by Start and emptied by the worker, which takes the whole list at once.
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    CURLM* multi = nullptr;

    void Wake() const {
        // Gets the worker out of curl_multi_poll; there is nothing to wake if the multi handle was
        // never created or is already gone.
        if (multi) curl_multi_wakeup(multi);
    }
};

// Main-thread side, reached by posted completions through a weak pointer so that completions posted after the
// client is gone do nothing.
struct MainSide {
    // Owns each request until its completion is handled, so a caller may drop its own pointer
    // without losing the answer.
    std::unordered_map<std::uint64_t, std::shared_ptr<HttpRequest>> live;
    std::function<void(bool reached)> reachObserver;
};

struct HttpClient::Impl {
    // Must outlive the client, since the worker posts to it until it is joined.
    MainThreadQueue& queue;
    Options options;
    std::string setupError;
    std::string trustBundle;  // system store + extra CA, when an extra CA is configured
    curl_slist* resolveList = nullptr;  // options.resolve, for every transfer
    std::shared_ptr<WorkerShared> worker = std::make_shared<WorkerShared>();
    std::shared_ptr<MainSide> mainSide = std::make_shared<MainSide>();
    std::uint64_t nextId = 1;
    std::thread thread;

    Impl(MainThreadQueue& q, Options o) : queue(q), options(std::move(o)) {}
    // Runs after the client's destructor has joined the worker, so no transfer is still using the
    // list.
    ~Impl() { curl_slist_free_all(resolveList); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // curl keeps pointers to the transfer, its error buffer and its post body. The Transfer must
    // therefore stay at one address, which holds because only the unique_ptr to it is moved.
    void Configure(Transfer& transfer) const {
        CURL* easy = transfer.easy;
        curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Set for redirects as well, so that a server cannot send the client on to another scheme
        // such as file.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to match the host name, on top of the chain check
        // above.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (resolveList) curl_easy_setopt(easy, CURLOPT_RESOLVE, resolveList);
        if (!trustBundle.empty()) {
            // With NOCOPY curl reads trustBundle in place, so the string must not change while the
            // worker runs; the constructor completes it before starting the thread.
            curl_blob blob{const_cast<char*>(trustBundle.data()), trustBundle.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
        // Keeps curl from using signals for its timeouts, which does not go well with threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A transfer dropped while its name is still resolving must not wait for the resolver thread.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
        // Together with the next option this ends a transfer that stays below the given rate for
        // the given number of seconds.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        if (transfer.isPost) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // With an explicit size curl does not look for a terminating zero. The body is not
            // copied, so postBody must stay unchanged until the transfer is over.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.postBody.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.postBody.c_str());
        }
    }

    // Posts the outcome to the main thread; it reaches the request only while the client lives.
    // `reached`: whether a server answered; empty when the request never went out (so it says nothing).
    void Deliver(std::uint64_t id, HttpResponse response, std::optional<bool> reached = std::nullopt) const {
        std::weak_ptr<MainSide> weakSide = mainSide;
        queue.Post([weakSide, id, reached, response = std::move(response)]() mutable {
            const auto side = weakSide.lock();
            if (!side) return;
            const auto found = side->live.find(id);
            if (found == side->live.end()) return;
            const auto request = std::move(found->second);
            // Taken out of the map before any callback runs, as a callback may start new requests
            // and so change the map.
            side->live.erase(found);
            // A cancelled transfer tells nothing about the network, so the observer is not called
            // for it.
            if (reached && side->reachObserver && !request->IsCancelled()) side->reachObserver(*reached);
            request->Complete(std::move(response), true);
        });
    }

    // Picks one error by priority: the size limit, then curl's failure, then a status outside 200
    // to 299. A 404 thus gives the error "HTTP 404" and still carries its body.
    static HttpResponse Outcome(Transfer& transfer, CURLcode result) {
        HttpResponse response;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
        response.body = std::move(transfer.body);
        if (transfer.bodyTooLarge) {
            response.error = "answer too large";
        } else if (result != CURLE_OK) {
            // The buffer holds curl's more detailed text but can be empty, in which case the
            // general text for the code is used.
            response.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
        } else if (response.statusCode < 200 || response.statusCode >= 300) {
            response.error = "HTTP " + std::to_string(response.statusCode);
        }
        return response;
    }

    // Each round takes in new transfers, lets curl work, delivers the finished ones, drops the
    // cancelled ones and then sleeps.
    void Run() {
        CURLM* multi = worker->multi;
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
        while (true) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(worker->mutex);
                // Leaves without delivering anything; the client's destructor completes the
                // requests that are still live.
                if (worker->stopping) break;
                // The swap keeps the lock short, so Start never waits for curl's work.
                fresh.swap(worker->incoming);
            }
            for (auto& transfer : fresh) {
                transfer->easy = curl_easy_init();
                if (!transfer->easy) {
                    Deliver(transfer->id, HttpResponse{0, {}, "cannot create the request"});
                    continue;
                }
                Configure(*transfer);
                if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                    Deliver(transfer->id, HttpResponse{0, {}, "cannot start the request"});
                    continue;
                }
                CURL* easy = transfer->easy;
                active.emplace(easy, std::move(transfer));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                const auto found = active.find(message->easy_handle);
                if (found == active.end()) continue;
                curl_multi_remove_handle(multi, found->first);
                HttpResponse response = Outcome(*found->second, message->data.result);
                // Any status counts as reached, a 500 too; a refused connection leaves the status
                // at 0.
                const bool reached = response.statusCode > 0;
                Deliver(found->second->id, std::move(response), reached);
                active.erase(found);
            }
            // Cancelled transfers that curl has not yet noticed (waiting for a connection, say).
            for (auto it = active.begin(); it != active.end();) {
                if (it->second->shared->cancelled) {
                    curl_multi_remove_handle(multi, it->first);
                    Deliver(it->second->id, HttpResponse{0, {}, "cancelled"});
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            // Sleeps for at most a second, less on network activity or a wakeup. A wakeup sent
            // before the poll begins makes it return at once, so a request queued since the swap
            // is not held up.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Takes the handles out before clear() destroys them; the multi handle itself is freed
        // after the join.
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
    }
};

HttpClient::HttpClient(MainThreadQueue& queue) : HttpClient(queue, Options{}) {}

// Setup problems do not throw but are kept in setupError, and Start then fails each request with
// that text. The thread starts last, because the worker reads the options, bundle and list without
// a lock.
HttpClient::HttpClient(MainThreadQueue& queue, Options options) : impl_(std::make_unique<Impl>(queue, std::move(options))) {
    InitCurlOnce();
    if (!impl_->options.caFile.empty()) {
        const auto extra = ReadFile(impl_->options.caFile);
        if (!extra || extra->find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
            impl_->setupError = "cannot read the CA file " + impl_->options.caFile;
        } else {
            // The bundle keeps the system store and adds the extra CA; an absent system store leaves the extra alone.
            impl_->trustBundle = ReadFile(impl_->options.systemCaBundle).value_or(std::string());
            // Without a line break the END line of the store and the BEGIN line of the extra
            // certificate would run together.
            if (!impl_->trustBundle.empty() && impl_->trustBundle.back() != '\n') impl_->trustBundle.push_back('\n');
            impl_->trustBundle += *extra;
        }
    }
    for (const auto& entry : impl_->options.resolve) {
        // A failed append returns null and leaves the old list intact, so the old pointer is kept
        // for ~Impl to free.
        curl_slist* longer = curl_slist_append(impl_->resolveList, entry.c_str());
        if (!longer) {
            impl_->setupError = "cannot keep the fixed host answers";
            break;
        }
        impl_->resolveList = longer;
    }
    impl_->worker->multi = curl_multi_init();
    if (!impl_->worker->multi) {
        impl_->setupError = "cannot create the transfer engine";
        return;
    }
    // The raw pointer stays valid because the destructor joins the thread before impl_ is freed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->worker->mutex);
        impl_->worker->stopping = true;
    }
    impl_->worker->Wake();
    // Past this point no other thread uses curl or posts results; the thread is not joinable if
    // setup stopped before creating it.
    if (impl_->thread.joinable()) impl_->thread.join();
    {
        std::lock_guard lock(impl_->worker->mutex);
        // Drops transfers that the worker never picked up.
        impl_->worker->incoming.clear();
    }
    if (impl_->worker->multi) curl_multi_cleanup(impl_->worker->multi);
    // A request may still call Wake through its weak pointer while it is completed below; with
    // null that does nothing.
    impl_->worker->multi = nullptr;
    // Completions already posted find no client and do nothing; the handles end as cancelled.
    auto live = std::move(impl_->mainSide->live);
    impl_->mainSide.reset();
    for (auto& [id, request] : live) {
        request->SharedTransfer()->cancelled = true;
        request->Complete(HttpResponse{0, {}, "cancelled"}, false);
    }
}

const std::string& HttpClient::SetupError() const { return impl_->setupError; }

void HttpClient::SetReachObserver(std::function<void(bool reached)> observer) {
    // Stored without a lock, so it must be set on the thread that runs the queue's posted
    // functions.
    impl_->mainSide->reachObserver = std::move(observer);
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpRequest::Completion completion) {
    return Start(std::move(url), {}, false, std::move(completion));
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url, const Fields& fields, HttpRequest::Completion completion) {
    return Start(std::move(url), FormEncode(fields), true, std::move(completion));
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string url, std::string postBody, bool isPost,
                                               HttpRequest::Completion completion) {
    const std::uint64_t id = impl_->nextId++;
    // Weak, so that a request kept after the client is gone does not keep the worker state alive.
    std::weak_ptr<WorkerShared> weakWorker = impl_->worker;
    auto request = std::make_shared<HttpRequest>(url, std::move(completion), [weakWorker] {
        if (const auto worker = weakWorker.lock()) worker->Wake();
    });
    // Registered before the transfer is queued, as Deliver ignores an id it cannot find.
    impl_->mainSide->live.emplace(id, request);
    if (!impl_->setupError.empty()) {
        // Failures arrive like every answer, from the queue, never inside the call that started the request.
        impl_->Deliver(id, HttpResponse{0, {}, impl_->setupError});
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = std::move(url);
    transfer->postBody = std::move(postBody);
    transfer->isPost = isPost;
    transfer->shared = request->SharedTransfer();
    transfer->maxBody = impl_->options.maxBodyBytes;
    {
        std::lock_guard lock(impl_->worker->mutex);
        impl_->worker->incoming.push_back(std::move(transfer));
    }
    impl_->worker->Wake();
    return request;
}

// Joins the pairs in the order given: a = "1 2" and b = "x&y" become "a=1+2&b=x%26y".
std::string HttpClient::FormEncode(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out.push_back('&');
        out += PercentEncode(name, true);
        out.push_back('=');
        out += PercentEncode(value, true);
    }
    return out;
}

// Meant for a single part of a URL, since '/', '?' and '&' are escaped too.
std::string HttpClient::Escape(std::string_view text) { return PercentEncode(text, false); }

// Also counts requests whose result is posted but not yet handled.
std::size_t HttpClient::InFlight() const { return impl_->mainSide->live.size(); }

}  // namespace tp
