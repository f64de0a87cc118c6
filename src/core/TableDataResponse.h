#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>
#include <vector>

namespace tp {

// One table type with the boot amounts offered for it.
struct TableDataResponse : JsonRecord<TableDataResponse> {
    std::string type;
    std::vector<std::string> bootAmount;

    static auto Fields() {
        return std::make_tuple(Field("type", &TableDataResponse::type),
                               Field("bootAmount", &TableDataResponse::bootAmount));
    }
};

}  // namespace tp
