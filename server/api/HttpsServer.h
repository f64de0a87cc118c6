#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/api/HttpExchange.h"

namespace tp::server {

class Logger;

// HTTPS/1.1 on TLS 1.2 or newer, with keep-alive, size limits, time-outs, a cap on connections in total and per
// address, and a request rate per address. Requests go to the handler on a network thread; the handler answers
// through `reply` exactly once, from any thread.
class HttpsServer {
public:
    struct Options {
        // Every address is listened on, all on the same port.
        std::vector<std::string> bindAddresses = {"127.0.0.1"};
        std::uint16_t port = 0;  // 0: any free port, chosen on the first address
        std::filesystem::path certificate;
        std::filesystem::path privateKey;
        int threads = 2;
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 128;
        double requestsPerSecond = 50;
        double requestBurst = 200;
        int requestTimeoutSeconds = 15;
        int idleTimeoutSeconds = 60;
        std::size_t maxTargetBytes = 64 * 1024;
        std::size_t maxBodyBytes = 64 * 1024;
    };
    using Reply = std::function<void(HttpAnswer)>;
    using Handler = std::function<void(HttpRequest, Reply)>;

    // Listens and starts the network threads; nullptr with `error` set when it cannot.
    static std::unique_ptr<HttpsServer> Start(const Options& options, Handler handler, Logger* log,
                                              std::string* error = nullptr);
    ~HttpsServer();

    std::uint16_t Port() const;
    int OpenConnections() const;
    void Stop();

    struct Impl;  // shared with the sessions in the .cpp

private:
    explicit HttpsServer(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace tp::server
