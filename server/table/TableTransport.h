#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tp::server {

// How a table reaches its players. Every message is one "tableResponse" event whose body is the plain JSON
// given here; the Socket.IO adapter encrypts it with the player's session cipher (see PayloadCodec).
// Players that are not connected are skipped by the adapter.
class TableTransport {
public:
    virtual ~TableTransport() = default;
    virtual void Send(const std::string& playerId, const nlohmann::json& message) = 0;
    virtual void Broadcast(const std::vector<std::string>& playerIds, const nlohmann::json& message) {
        for (const auto& id : playerIds)
            Send(id, message);
    }
};

}  // namespace tp::server
