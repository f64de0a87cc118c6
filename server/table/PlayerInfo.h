#pragma once

#include <string>

namespace tp::server {

// Who sits down: the account's identity as the lobby knows it.
struct PlayerInfo {
    std::string playerId;
    std::string name;
    std::string tempname = "-1";
    std::string profile;
    bool facebook = false;
};

}  // namespace tp::server
