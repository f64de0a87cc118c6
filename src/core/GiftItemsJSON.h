#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Body of "send_items": a gift from one player to another.
struct GiftItemsJSON : JsonRecord<GiftItemsJSON> {
    std::string type;
    std::string firstPerson;
    std::string secondPerson;
    std::string itemNumber;

    static auto Fields() {
        return std::make_tuple(Field("type", &GiftItemsJSON::type), Field("firstPerson", &GiftItemsJSON::firstPerson),
                               Field("secondPerson", &GiftItemsJSON::secondPerson),
                               Field("itemNumber", &GiftItemsJSON::itemNumber));
    }
};

}  // namespace tp
