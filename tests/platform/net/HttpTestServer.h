#pragma once

#include "support/TestCertificates.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tp::test {

// A small HTTPS/1.1 server on 127.0.0.1 (a free port) for client tests: OpenSSL on plain sockets, one thread per
// connection, one request per connection ("Connection: close").
class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // When set, only this many body bytes go out before the connection waits for Release().
        std::size_t pauseAfter = std::string::npos;
    };
    using Handler = std::function<Reply(const Request&)>;

    HttpTestServer(const TestCertificates::Issued& certificate, Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "https://<host>:<port><path>"
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

    // Lets paused replies finish.
    void Release();
    std::vector<Request> Received() const;
    // Handshakes that did not complete (the client refused the certificate, say).
    int FailedHandshakes() const { return failedHandshakes_; }

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    void* context_ = nullptr;  // SSL_CTX
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> failedHandshakes_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::vector<Request> received_;
};

}  // namespace tp::test
