#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// One keyed text of a text file.
struct LocalizationItem : JsonRecord<LocalizationItem> {
    std::string key;
    std::string value;

    static auto Fields() {
        return std::make_tuple(Field("key", &LocalizationItem::key), Field("value", &LocalizationItem::value));
    }
};

}  // namespace tp
