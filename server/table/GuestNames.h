#pragma once

#include "server/table/PlayerInfo.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tp::server {

// A guest signs in with its device id, and its name is that same id: whoever learnt it could sign in as the
// guest. So the tables send others only what they show of a guest's name, its first three characters after
// leading blanks (the client shows "KRV_" and those three), and give the whole name back only to its owner.
class GuestNames {
public:
    static constexpr std::size_t SHOWN_CHARACTERS = 3;

    // What everyone may see of the player's name.
    static std::string Shown(const PlayerInfo& player);
    // `message` as `viewer` receives it: the viewer's own entries of `response` with the whole name; nullopt
    // when it is the same message for them.
    static std::optional<nlohmann::json> ForViewer(const nlohmann::json& message, const PlayerInfo& viewer);
};

}  // namespace tp::server
