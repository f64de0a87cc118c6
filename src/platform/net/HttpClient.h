#pragma once

#include "platform/net/HttpRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tp {

class MainThreadQueue;

// HTTPS client on its own worker thread: requests are started from the main thread and never block it; each
// completion is posted to the main-thread queue and runs there. Certificates and host names are always verified.
// Redirects are followed. The queue must outlive the client. Destroying the client with requests in flight ends
// them as cancelled without running their completions.
class HttpClient {
public:
    struct Options {
        // Extra trusted CA certificates (PEM), trusted in addition to the system store.
        std::string caFile;
        // The system store that the extra CA is added to.
        std::string systemCaBundle = "/etc/ssl/certs/ca-certificates.crt";
        long connectTimeoutMs = 30000;
        long timeoutMs = 0;  // whole request; 0 = no limit of our own
        // A transfer that moves fewer than lowSpeedBytes per second for lowSpeedSeconds is dropped (0 = never).
        long lowSpeedBytes = 1;
        long lowSpeedSeconds = 120;
        long maxRedirects = 10;
        std::size_t maxBodyBytes = 256u << 20;
        // Fixed answers for host names, "HOST:PORT:ADDRESS[,ADDRESS...]" (an IPv6 address in brackets) as curl's
        // --resolve: the addresses are tried instead of the resolver's.
        std::vector<std::string> resolve;
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    explicit HttpClient(MainThreadQueue& queue);
    HttpClient(MainThreadQueue& queue, Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Empty when the client is ready; else why not (an unreadable CA file). Requests then fail with it.
    const std::string& SetupError() const;

    // GET of text or bytes (the body is the same either way); progress is on the handle.
    std::shared_ptr<HttpRequest> Get(std::string url, HttpRequest::Completion completion = {});
    // POST of an application/x-www-form-urlencoded body made of the fields in order.
    std::shared_ptr<HttpRequest> PostForm(std::string url, const Fields& fields, HttpRequest::Completion completion = {});

    // The form body: names and values percent-encoded, a space as "+", pairs joined by "&".
    static std::string FormEncode(const Fields& fields);
    // A standard query component escape (space as "%20").
    static std::string Escape(std::string_view text);

    // Requests started and not yet completed on the main thread.
    std::size_t InFlight() const;

    // Told on the main thread, before each completion, whether the request reached a server (any HTTP answer) or
    // failed to get through (no connection, no answer); cancelled requests tell nothing.
    void SetReachObserver(std::function<void(bool reached)> observer);

private:
    struct Impl;
    std::shared_ptr<HttpRequest> Start(std::string url, std::string postBody, bool isPost, HttpRequest::Completion completion);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
