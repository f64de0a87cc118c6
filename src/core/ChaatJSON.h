#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Body of "send_message": a chat line.
struct ChaatJSON : JsonRecord<ChaatJSON> {
    std::string playerId;
    std::string messages;

    static auto Fields() {
        return std::make_tuple(Field("playerId", &ChaatJSON::playerId), Field("messages", &ChaatJSON::messages));
    }
};

}  // namespace tp
