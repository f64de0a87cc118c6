/*
 * Lends out bot accounts first in, first out. The id set is filled only by the constructor and
 * keeps a bot's id while it is away, so Return can ignore strangers.
 */
#include "server/table/BotPool.h"

namespace tp::server {

BotPool::BotPool(std::vector<PlayerInfo> bots) {
    for (auto& bot : bots) {
        // A repeated id is queued once, with its first entry.
        if (ids.insert(bot.playerId).second) idle.push_back(std::move(bot));
    }
}

std::optional<PlayerInfo> BotPool::Take() {
    if (idle.empty()) return std::nullopt;
    PlayerInfo bot = std::move(idle.front());
    idle.pop_front();
    return bot;
}

void BotPool::Return(const PlayerInfo& bot) {
    if (IsBot(bot.playerId)) idle.push_back(bot);
}

}  // namespace tp::server
