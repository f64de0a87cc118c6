#pragma once

#include <string>

namespace tp {

// The three pictures of an Andar Bahar table's look.
struct TableProperties {
    std::string playBg;
    std::string playTable;
    std::string playCard;
};

}  // namespace tp
