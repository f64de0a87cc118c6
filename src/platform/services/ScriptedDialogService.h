#pragma once

#include "platform/services/DesktopDialogService.h"

#include <optional>

namespace tp {

// Test twin: the in-window dialog plus a record of every dialog opened and, when set, an automatic press of
// the given button as soon as a dialog opens (a player who always answers the same way).
class ScriptedDialogService : public DesktopDialogService {
public:
    using DesktopDialogService::DesktopDialogService;

    struct Record {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };

    const std::vector<Record>& History() const { return history_; }
    void SetAutoPress(std::optional<std::size_t> index) { autoPress_ = index; }

protected:
    void Opened(const Dialog& dialog) override {
        history_.push_back({dialog.title, dialog.message, dialog.buttons});
        if (autoPress_) Press(*autoPress_);
    }

private:
    std::vector<Record> history_;
    std::optional<std::size_t> autoPress_;
};

}  // namespace tp
