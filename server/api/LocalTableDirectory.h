#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/api/TableDirectory.h"

namespace tp::server {

class TableRegistry;

// Allocates tables of five seats in memory and spreads them over the table servers' ports. A seat found for a
// player stays reserved until the player asks again or is released; the table server marks a seat as taken
// (Seat) once the player joins and frees it (Release) when the player leaves. Optionally mirrors the open tables
// to a registry that the operator tools list.
class LocalTableDirectory : public TableDirectory {
public:
    static constexpr int SEATS = 5;

    LocalTableDirectory(std::string host, std::vector<std::string> ports, std::string proto,
                        TableRegistry* registry = nullptr);

    std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount) override;
    std::optional<TableAddress> JoinPrivate(const std::string& playerId, const std::string& code) override;
    std::optional<TableAddress> SeatOf(const std::string& playerId) override;
    std::vector<TableAddress> OpenTables() override;

    // Called by the table server.
    bool Seat(const std::string& playerId, const std::string& tbid);
    void Release(const std::string& playerId);
    // A table the table server closed; its seats go with it.
    void Close(const std::string& tbid);
    std::optional<TableAddress> Table(const std::string& tbid) const;
    int PlayersAt(const std::string& tbid) const;

private:
    struct Entry {
        TableAddress address;
        std::map<std::string, bool> players;  // player id -> seated (false: only reserved)
    };
    TableAddress& Open(const std::string& type, std::int64_t bootAmount);
    std::optional<TableAddress> Reserve(Entry& entry, const std::string& playerId);
    void Mirror(const Entry& entry);

    std::string host_;
    std::vector<std::string> ports_;
    std::string proto_;
    TableRegistry* registry_;
    std::size_t nextPort_ = 0;
    std::map<std::string, Entry> tables_;           // by tbid, in no meaningful order
    std::map<std::string, std::string> playerTable_;  // player id -> tbid
};

}  // namespace tp::server
