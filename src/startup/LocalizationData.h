#pragma once

#include "core/JsonRecord.h"
#include "startup/LocalizationItem.h"

#include <tuple>
#include <vector>

namespace tp {

// A keyed text file: {"items": [{"key": ..., "value": ...}, ...]}.
struct LocalizationData : JsonRecord<LocalizationData> {
    std::vector<LocalizationItem> items;

    static auto Fields() { return std::make_tuple(Field("items", &LocalizationData::items)); }
};

}  // namespace tp
