#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tp {

// The player of an Andar Bahar cell. Chips are whole chips, as every other amount of the game.
struct UserDetail {
    std::string userID;
    std::string uname;
    std::string cname;
    std::string s;
    std::int32_t si = 0;
    std::int64_t userchips = 0;

    UserDetail() = default;
    explicit UserDetail(const nlohmann::json& obj);
};

}  // namespace tp
