#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Body of "play_chaal": the stake multiplier in decimal.
struct PlayerChaalJSON : JsonRecord<PlayerChaalJSON> {
    std::string multiplier;

    static auto Fields() { return std::make_tuple(Field("multiplier", &PlayerChaalJSON::multiplier)); }
};

}  // namespace tp
