#pragma once

#include "core/AnswerHead.h"
#include "core/DealsDataResponse.h"
#include "core/JsonRecord.h"

#include <tuple>
#include <vector>

namespace tp {

// Answer of the package and deal listings.
struct DealsData : JsonRecord<DealsData>, AnswerHead {
    std::vector<DealsDataResponse> response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(), std::make_tuple(Field("response", &DealsData::response)));
    }
};

}  // namespace tp
