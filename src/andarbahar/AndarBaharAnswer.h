#pragma once

#include "core/AnswerHead.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

// The server's answer to one Andar Bahar round: the joker, the cards in deal order with their sides, the winning
// side, what comes back to the player and the new balance; a refusal carries the unchanged balance.
struct AndarBaharAnswer : AnswerHead {
    nlohmann::json joker = nlohmann::json::object();
    nlohmann::json cards = nlohmann::json::array();
    std::string winner;  // "andar" or "bahar"
    std::int64_t winAmount = 0;
    std::optional<std::int64_t> chips;

    // nullopt when the text is not one JSON object.
    static std::optional<AndarBaharAnswer> CreateFromJSON(std::string_view text);
    // A success whose deal can be shown: a joker, at least one card, every side and the winner known, and the
    // last card the winner's.
    bool IsPlayable() const;
    // 0 Andar, 1 Bahar, -1 neither.
    static int SideOf(std::string_view side);
};

}  // namespace tp
