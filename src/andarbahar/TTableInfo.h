#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tp {

// A table's limits as the table lists carry them; kept for a table list of the Andar Bahar screens.
struct TTableInfo {
    std::int64_t bootAmount = 0;
    std::int64_t blindLimit = 0;
    std::int64_t chalLimit = 0;
    std::int64_t potLimit = 0;
    std::string type;

    TTableInfo() = default;
    explicit TTableInfo(const nlohmann::json& obj);
};

}  // namespace tp
