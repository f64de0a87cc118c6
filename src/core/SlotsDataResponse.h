#pragma once

#include "core/JsonRecord.h"

#include <string>
#include <tuple>

namespace tp {

// Slots pay texts of the five winning hands, copied into the session at login.
struct SlotsDataResponse : JsonRecord<SlotsDataResponse> {
    std::string slotTrail;
    std::string slotPureSeq;
    std::string slotSeq;
    std::string slotColor;
    std::string slotPair;

    static auto Fields() {
        return std::make_tuple(
            Field("slotTrail", &SlotsDataResponse::slotTrail), Field("slotPureSeq", &SlotsDataResponse::slotPureSeq),
            Field("slotSeq", &SlotsDataResponse::slotSeq), Field("slotColor", &SlotsDataResponse::slotColor),
            Field("slotPair", &SlotsDataResponse::slotPair));
    }
};

}  // namespace tp
