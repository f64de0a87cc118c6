#pragma once

#include "core/AnswerHead.h"
#include "core/JsonRecord.h"
#include "core/PlayerDataResponse.h"

#include <tuple>

namespace tp {

// Answer of the player endpoints (version, maintenance, login, rewards, slots, names, multi-login).
struct PlayerData : JsonRecord<PlayerData>, AnswerHead {
    PlayerDataResponse response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(), std::make_tuple(Field("response", &PlayerData::response)));
    }
};

}  // namespace tp
