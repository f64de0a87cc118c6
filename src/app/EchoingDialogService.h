#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/services/DialogService.h"

namespace tp {

// Hands every dialog to the dialog on screen and also reports it as "title | message | button[ | button]", so a
// test sees what the player saw.
class EchoingDialogService : public DialogService {
public:
    using Echo = std::function<void(std::string_view text)>;

    EchoingDialogService(DialogService& shown, Echo echo) : shown_(shown), echo_(std::move(echo)) {}

    void ShowInfo(const std::string& title, const std::string& message, const std::string& okButton,
                  Action onOk) override {
        if (echo_) echo_(title + " | " + message + " | " + okButton);
        shown_.ShowInfo(title, message, okButton, std::move(onOk));
    }
    void ShowConfirm(const std::string& title, const std::string& message, const std::string& yesButton,
                     const std::string& noButton, Action onYes, Action onNo) override {
        if (echo_) echo_(title + " | " + message + " | " + yesButton + " | " + noButton);
        shown_.ShowConfirm(title, message, yesButton, noButton, std::move(onYes), std::move(onNo));
    }

private:
    DialogService& shown_;
    Echo echo_;
};

}  // namespace tp
