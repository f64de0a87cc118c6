#pragma once

#include "core/AnswerHead.h"
#include "core/JsonRecord.h"
#include "core/TableResponseDataResponse.h"

#include <tuple>
#include <vector>

namespace tp {

// A table server message; also the answer of the purchase reports.
struct TableResponseData : JsonRecord<TableResponseData>, AnswerHead {
    std::vector<TableResponseDataResponse> response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(),
                              std::make_tuple(Field("response", &TableResponseData::response)));
    }
};

}  // namespace tp
