#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/api/ServerConfig.h"

namespace tp::server {

class Clock;
class DeckSource;
class Logger;
class LiveTableDirectory;
class LogicLoop;
class SqlAccountStore;
class TableServer;
class TimerService;

// The running server (its configured role: the lobby, the tables or both): the account store, the lobby's endpoints and the HTTPS listener, and the table server with
// the directory the lobby asks. The lobby's logic runs on one thread (Run, or RunInBackground for tests), the tables
// on their own; the listeners' threads only post to them.
class ServerApp {
public:
    struct Options {
        const Clock* clock = nullptr;         // default: the system clock
        Logger* log = nullptr;                // default: standard error
        TimerService* tableTimers = nullptr;  // tests: the tables' clock (default: the steady clock)
        DeckSource* tableDecks = nullptr;     // tests: fixed decks (default: secure shuffles)
    };

    static std::unique_ptr<ServerApp> Create(const ServerConfig& config, Options options, std::string* error);
    ~ServerApp();

    std::uint16_t Port() const;
    std::uint16_t TablePort() const;
    // Blocks until SIGINT/SIGTERM or Stop.
    void Run();
    void RunInBackground();
    void Stop();

    // The lobby's logic thread and its objects.
    LogicLoop& Logic();
    SqlAccountStore& Accounts();
    // The tables' objects, used only on TableSide().Loop(); an API process of a cluster has none.
    LiveTableDirectory& Tables();
    TableServer& TableSide();

private:
    struct Impl;
    explicit ServerApp(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server
