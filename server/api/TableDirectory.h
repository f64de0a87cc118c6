#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

// Where a table runs, as the lobby hands it to the client.
struct TableAddress {
    std::string tbid;
    std::string host;
    std::string port;
    std::string proto;
    std::string type;
    std::int64_t bootAmount = 0;
    std::string privateCode;  // private tables only
};

// The lobby's view of the table servers: it seats players, opens tables and tells where a player still sits. The
// table servers implement it; the lobby only asks. All calls come from the logic thread.
class TableDirectory {
public:
    virtual ~TableDirectory() = default;

    // A table of this type and boot with a free seat for the player, or a new one ("private": always a new table
    // with a fresh code). The type and boot are already checked against the configuration.
    virtual std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                                  std::int64_t bootAmount) = 0;
    // The private table with this code, when it has a free seat.
    virtual std::optional<TableAddress> JoinPrivate(const std::string& playerId, const std::string& code) = 0;
    // The table that still holds the player's seat.
    virtual std::optional<TableAddress> SeatOf(const std::string& playerId) = 0;
    virtual std::vector<TableAddress> OpenTables() = 0;

    // The same questions for a lobby that must not wait: `answer` runs once, later or at once (as here), on any
    // thread; the lobby takes it back to its own.
    using Answer = std::function<void(std::optional<TableAddress>)>;
    virtual void AskFindTable(const std::string& playerId, const std::string& type, std::int64_t bootAmount,
                              Answer answer) {
        answer(FindTable(playerId, type, bootAmount));
    }
    virtual void AskJoinPrivate(const std::string& playerId, const std::string& code, Answer answer) {
        answer(JoinPrivate(playerId, code));
    }
    virtual void AskSeatOf(const std::string& playerId, Answer answer) { answer(SeatOf(playerId)); }
};

}  // namespace tp::server
