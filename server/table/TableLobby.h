#pragma once

#include "server/table/PlayerInfo.h"

namespace tp::server {

class Table;

// The allocator that owns the tables: takes a player who asked to switch (already gone from `from`).
class TableLobby {
public:
    virtual ~TableLobby() = default;
    virtual void SwitchTable(const PlayerInfo& player, const Table& from) = 0;
};

}  // namespace tp::server
