#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/api/ServerConfig.h"

namespace tp::server {

class AccountWriter;
class Clock;
class DeckSource;
class LiveTableDirectory;
class Logger;
class LogicLoop;
class SqliteAccountStore;
class TableManager;
class TimerService;

// The table side of the server: the Socket.IO endpoint on the table port with the API's certificate, the tables
// and their bots on the account database, and the directory the lobby asks. All but the network threads run on
// the server's logic loop. On start it gives back the pots of games a restart interrupted; while running it
// follows the maintenance setting that the operator command writes, and tops the bots up.
class TableServer {
public:
    struct Options {
        TimerService* timers = nullptr;  // default: the steady clock on the logic loop
        DeckSource* decks = nullptr;     // default: securely shuffled decks
        // The tables' changes of balances go through it (answered on the logic loop); null: committed in the call.
        AccountWriter* writer = nullptr;
    };

    // Call before the logic loop runs (or on it).
    static std::unique_ptr<TableServer> Create(const ServerConfig& config, LogicLoop& logic, SqliteAccountStore& store,
                                               const Clock& clock, Logger& log, Options options, std::string* error);
    ~TableServer();

    std::uint16_t Port() const;
    LiveTableDirectory& Directory();
    TableManager& Manager();
    // Ends the network and timer threads; call before the logic loop goes away.
    void Stop();

    static constexpr const char* BOTS_KEY = "table_bots";
    // Seconds between looks at the players' sessions, the maintenance setting, the bots' balances and the open
    // tables.
    static constexpr double TICK_SECONDS = 1.0;

private:
    struct Impl;
    explicit TableServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server
