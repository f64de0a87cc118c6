/*
 * Keeps open dialogs as a stack: both Show methods push through Open, and Press removes the
 * newest, queueing its callback instead of running it.
 */
#include "platform/services/DesktopDialogService.h"

#include "platform/engine/MainThreadQueue.h"

namespace tp {

void DesktopDialogService::ShowInfo(const std::string& title, const std::string& message, const std::string& okButton,
                                    Action onOk) {
    Open(Dialog{title, message, {okButton}, {std::move(onOk)}});
}

void DesktopDialogService::ShowConfirm(const std::string& title, const std::string& message, const std::string& yesButton,
                                       const std::string& noButton, Action onYes, Action onNo) {
    Open(Dialog{title, message, {yesButton, noButton}, {std::move(onYes), std::move(onNo)}});
}

void DesktopDialogService::Open(Dialog dialog) {
    open_.push_back(std::move(dialog));
    Opened(open_.back());
}

bool DesktopDialogService::Press(std::size_t index) {
    // Actions are stored in button order, so this check covers both lists: with two buttons, index
    // 2 is refused.
    if (open_.empty() || index >= open_.back().buttons.size()) return false;
    // Moved out first, because pop_back destroys the dialog that holds it.
    Action action = std::move(open_.back().actions[index]);
    open_.pop_back();
    if (action) queue_.Post(std::move(action));
    return true;
}

}  // namespace tp
