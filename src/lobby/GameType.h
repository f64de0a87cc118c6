#pragma once

#include <string_view>

namespace tp {

// The table kind of a boot-amount slot.
enum class GameType { Limit = 0, NoLimit = 1, Private = 2, Tournament = 3, Variation_Limit = 4, Variation_NoLimit = 5 };

// The listing and request type text of a table kind: "limit", "nolimit", "private", "OLC", "variation_limit",
// "variation_nolimit".
constexpr std::string_view TypeText(GameType type) {
    switch (type) {
        case GameType::Limit: return "limit";
        case GameType::NoLimit: return "nolimit";
        case GameType::Private: return "private";
        case GameType::Tournament: return "OLC";
        case GameType::Variation_Limit: return "variation_limit";
        case GameType::Variation_NoLimit: return "variation_nolimit";
    }
    return "limit";
}

}  // namespace tp
