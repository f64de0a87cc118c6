#pragma once

#include "core/AnswerHead.h"
#include "core/JsonRecord.h"
#include "core/SocketDataResponse.h"

#include <tuple>

namespace tp {

// Answer of finding a table, joining a private table and the live video address.
struct SocketData : JsonRecord<SocketData>, AnswerHead {
    SocketDataResponse response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(), std::make_tuple(Field("response", &SocketData::response)));
    }
};

}  // namespace tp
