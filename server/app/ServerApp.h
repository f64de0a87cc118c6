#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/api/ServerConfig.h"

namespace tp::server {

class Clock;
class Logger;
class LocalTableDirectory;
class LogicLoop;
class SqliteAccountStore;

// The running server: the account store, the table directory, the lobby's endpoints and the HTTPS listener.
// The logic runs on one thread (Run, or RunInBackground for tests); the listener's threads only post to it.
class ServerApp {
public:
    struct Options {
        const Clock* clock = nullptr;  // default: the system clock
        Logger* log = nullptr;         // default: standard error
    };

    static std::unique_ptr<ServerApp> Create(const ServerConfig& config, Options options, std::string* error);
    ~ServerApp();

    std::uint16_t Port() const;
    // Blocks until SIGINT/SIGTERM or Stop.
    void Run();
    void RunInBackground();
    void Stop();

    // Logic-thread objects, for the table servers that join this process.
    LogicLoop& Logic();
    LocalTableDirectory& Tables();
    SqliteAccountStore& Accounts();

private:
    struct Impl;
    explicit ServerApp(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server
