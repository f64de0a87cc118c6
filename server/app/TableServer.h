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
class TableDirectory;
class TableManager;
class TimerService;

// The table side of the server: the Socket.IO endpoint on the table port with the API's certificate, the tables
// and their bots on the account database, and the directory the lobby asks. All but the network threads run on
// the tables' own loop, which never waits for the lobby's. On start it gives back the pots of games a restart
// interrupted; while running it follows the maintenance setting that the operator command writes, and tops the bots up.
class TableServer {
public:
    struct Options {
        TimerService* timers = nullptr;  // default: the steady clock on the tables' loop
        DeckSource* decks = nullptr;     // default: securely shuffled decks
        // The tables' changes of balances go through it (answered on the tables' loop); null: committed in the call.
        AccountWriter* writer = nullptr;
    };

    // Opens its own connection to the database and starts the tables' own thread.
    static std::unique_ptr<TableServer> Create(const ServerConfig& config, const Clock& clock, Logger& log,
                                               Options options, std::string* error);
    ~TableServer();

    std::uint16_t Port() const;
    // The tables' objects: use them only on Loop().
    LiveTableDirectory& Directory();
    TableManager& Manager();
    LogicLoop& Loop();
    // The directory for the lobby's thread: each call is posted to the tables' thread.
    TableDirectory& LobbyDirectory();
    // Ends the network, timer and tables' threads.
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
