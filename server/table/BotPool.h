#pragma once

#include "server/table/PlayerInfo.h"

#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tp::server {

// The bot accounts a server may seat; a bot sits at one table at a time. Bots are known as bots only here and in
// the table; their entries look like anyone's.
class BotPool {
public:
    explicit BotPool(std::vector<PlayerInfo> bots);

    std::optional<PlayerInfo> Take();
    void Return(const PlayerInfo& bot);
    bool IsBot(const std::string& playerId) const { return ids.count(playerId) != 0; }

private:
    std::deque<PlayerInfo> idle;
    std::unordered_set<std::string> ids;
};

}  // namespace tp::server
