/*
 * Joins the common answer head with a list of DownloadImageResponse records, so one field mapping
 * covers both the head and the pictures.
 */
#pragma once

#include "core/AnswerHead.h"
#include "core/DownloadImageResponse.h"
#include "core/JsonRecord.h"

#include <tuple>
#include <vector>

namespace tp {

// Answer of the game picture list.
struct DownloadImageData : JsonRecord<DownloadImageData>, AnswerHead {
    std::vector<DownloadImageResponse> response;

    static auto Fields() {
        return std::tuple_cat(AnswerHead::HeadFields(),
                              std::make_tuple(Field("response", &DownloadImageData::response)));
    }
};

}  // namespace tp
