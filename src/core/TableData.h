#pragma once

#include "core/AnswerHead.h"
#include "core/JsonRecord.h"
#include "core/TableDataResponse.h"

#include <tuple>
#include <vector>

namespace tp {

// Answer of the table list and of the VIP details update.
struct TableData : JsonRecord<TableData>, AnswerHead {
    std::vector<TableDataResponse> response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(), std::make_tuple(Field("response", &TableData::response)));
    }
};

}  // namespace tp
