#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Body of "play": joins the table the lobby found.
struct PlayerLoginJSON : JsonRecord<PlayerLoginJSON> {
    std::string tbid;
    std::string playerId;
    std::string type;
    std::string tblBootedAmount;
    std::string sessionToken;  // GameManager::sessionToken: the table checks it like every lobby request

    static auto Fields() {
        return std::make_tuple(Field("tbid", &PlayerLoginJSON::tbid), Field("playerId", &PlayerLoginJSON::playerId),
                               Field("type", &PlayerLoginJSON::type),
                               Field("tblBootedAmount", &PlayerLoginJSON::tblBootedAmount),
                               Field("sessionToken", &PlayerLoginJSON::sessionToken));
    }
};

}  // namespace tp
