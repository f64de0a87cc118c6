#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tp {

// One entry of a table list; kept for a table list of the Andar Bahar screens.
struct TeenpattiTableDetail {
    std::string _id;
    std::string _name;
    std::string _type;
    std::int64_t _bootAmount = 0;
    std::int32_t activePlayer = 0;
    std::int32_t totalPlayer = 0;

    TeenpattiTableDetail() = default;
    explicit TeenpattiTableDetail(const nlohmann::json& obj);
};

}  // namespace tp
