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
// address, and a request rate per address (the client's, also behind a trusted balancer). Near the cap, connections that hold a place without using it make
// room for new ones. Requests go to the handler on a network thread; the handler answers
// through `reply` exactly once, from any thread.
class HttpsServer {
public:
    struct Options {
        // Defaults of the limits against connections that hold places without using them; the configuration's too.
        static constexpr int DEFAULT_ADDRESS_SHARE_PERCENT = 5;
        static constexpr int DEFAULT_PRESSURE_PERCENT = 90;
        static constexpr double DEFAULT_PRESSURE_GRACE_SECONDS = 1.0;

        // Every address is listened on, all on the same port.
        std::vector<std::string> bindAddresses = {"127.0.0.1"};
        std::uint16_t port = 0;  // 0: any free port, chosen on the first address
        std::filesystem::path certificate;
        std::filesystem::path privateKey;
        int threads = 2;
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 128;
        // The most of maxConnections one address may hold, whatever maxConnectionsPerAddress allows.
        int addressSharePercent = DEFAULT_ADDRESS_SHARE_PERCENT;
        // From this share of maxConnections on, each new connection closes one that holds a place without using
        // it: the longest idle kept-alive one, or else the one that has waited longest for its first request once
        // it has waited pressureGraceSeconds. Requests under way are never cut.
        int pressurePercent = DEFAULT_PRESSURE_PERCENT;
        double pressureGraceSeconds = DEFAULT_PRESSURE_GRACE_SECONDS;
        double requestsPerSecond = 50;
        double requestBurst = 200;
        int requestTimeoutSeconds = 15;
        int idleTimeoutSeconds = 60;
        std::size_t maxTargetBytes = 64 * 1024;
        std::size_t maxBodyBytes = 64 * 1024;
        // Load balancers whose connections start with a PROXY header (version 1 or 2) naming the client; that
        // address then counts for the limits and is the request's peer. Their connections must carry one.
        std::vector<std::string> trustedProxies;
    };
    using Reply = std::function<void(HttpAnswer)>;
    using Handler = std::function<void(HttpRequest, Reply)>;

    // Listens and starts the network threads; nullptr with `error` set when it cannot.
    static std::unique_ptr<HttpsServer> Start(const Options& options, Handler handler, Logger* log,
                                              std::string* error = nullptr);
    ~HttpsServer();

    std::uint16_t Port() const;
    int OpenConnections() const;
    // Kept-alive connections waiting for their next request.
    int IdleConnections() const;
    void Stop();

    struct Impl;  // shared with the sessions in the .cpp

private:
    explicit HttpsServer(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace tp::server
