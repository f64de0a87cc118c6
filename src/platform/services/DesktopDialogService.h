#pragma once

#include "platform/services/DialogService.h"

#include <vector>

namespace tp {

class MainThreadQueue;

// The in-window modal dialog: keeps the open dialogs (the newest on top) for the renderer and input to show and
// press. Pressing a button closes the top dialog and posts that button's callback to the main-thread queue.
class DesktopDialogService : public DialogService {
public:
    struct Dialog {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;  // one (ok) or two (yes, no)
        std::vector<Action> actions;
    };

    explicit DesktopDialogService(MainThreadQueue& queue) : queue_(queue) {}

    void ShowInfo(const std::string& title, const std::string& message, const std::string& okButton, Action onOk) override;
    void ShowConfirm(const std::string& title, const std::string& message, const std::string& yesButton,
                     const std::string& noButton, Action onYes, Action onNo) override;

    // The dialog on top, or nullptr when none is open.
    const Dialog* Current() const { return open_.empty() ? nullptr : &open_.back(); }
    std::size_t OpenCount() const { return open_.size(); }
    // Presses button `index` of the top dialog; false when no dialog is open or it has no such button.
    bool Press(std::size_t index);

protected:
    virtual void Opened(const Dialog&) {}

private:
    void Open(Dialog dialog);
    MainThreadQueue& queue_;
    std::vector<Dialog> open_;
};

}  // namespace tp
