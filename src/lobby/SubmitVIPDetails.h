#pragma once

#include "core/TableData.h"
#include "platform/engine/Component.h"

namespace tp {

class InputField;
class OpenClosePopup;

// The VIP contact form: a mobile number and an e-mail address, asked once of a VIP player.
class SubmitVIPDetails : public Component {
public:
    static constexpr const char* EMPTY_TOAST = "*Fields can not be empty.";
    static constexpr const char* THANKS_TOAST = "Enjoy the game :) :)";

    OpenClosePopup* vipGO = nullptr;
    InputField* email = nullptr;
    InputField* number = nullptr;

    void SubmitVIPDetailsButton();

    std::string_view TypeName() const override { return "SubmitVIPDetails"; }

private:
    void OnAnswer(const TableData& answer);
};

}  // namespace tp
