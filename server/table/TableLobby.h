#pragma once

#include "server/table/PlayerInfo.h"

#include <string>

namespace tp::server {

class Table;

// The allocator that owns the tables: takes a player who asked to switch (already gone from `from`), and hears
// every change of a seat the moment it happens, so that its index of who sits where is never stale.
class TableLobby {
public:
    virtual ~TableLobby() = default;
    virtual void SwitchTable(const PlayerInfo& player, const Table& from) = 0;
    virtual void Seated(const std::string& playerId, Table& table) = 0;
    virtual void Unseated(const std::string& playerId, Table& table) = 0;
};

}  // namespace tp::server
