#pragma once

#include <functional>
#include <string>

namespace tp {

// The phone's native one- and two-button dialogs. A callback may be empty; the pressed button's callback runs
// later on the main thread, never inside the call that opened the dialog.
class DialogService {
public:
    using Action = std::function<void()>;
    virtual ~DialogService() = default;
    virtual void ShowInfo(const std::string& title, const std::string& message, const std::string& okButton,
                          Action onOk) = 0;
    virtual void ShowConfirm(const std::string& title, const std::string& message, const std::string& yesButton,
                             const std::string& noButton, Action onYes, Action onNo) = 0;
};

}  // namespace tp
