#pragma once

#include "core/RecordMapper.h"

#include <string>
#include <tuple>

namespace tp {

// The four fields every server answer begins with.
struct AnswerHead {
    std::string status;             // "success" when the request was carried out
    std::string responseMessage;    // machine word of a refusal
    std::string popupMessageTitle;  // title or word of a refusal
    std::string popupMessageBody;   // text for the player explaining a refusal

    bool IsSuccess() const { return status == "success"; }

    static auto HeadFields() {
        return std::make_tuple(Field("status", &AnswerHead::status),
                               Field("responseMessage", &AnswerHead::responseMessage),
                               Field("popupMessageTitle", &AnswerHead::popupMessageTitle),
                               Field("popupMessageBody", &AnswerHead::popupMessageBody));
    }
};

}  // namespace tp
