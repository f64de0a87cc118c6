#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Body of "set_variations": the chosen variation.
struct SelectVariationJSON : JsonRecord<SelectVariationJSON> {
    std::string var_type;

    static auto Fields() { return std::make_tuple(Field("var_type", &SelectVariationJSON::var_type)); }
};

}  // namespace tp
