#pragma once

#include "platform/services/ShareService.h"

namespace tp {

class Clipboard;
class ToastService;

// The desktop stand-in for the share sheet: a desktop has no share targets, so the subject and text go onto the
// clipboard for the player to paste wherever they like, and a short toast says so (or that the copy failed).
// No phone app is ever installed here.
class ClipboardShareService : public ShareService {
public:
    static constexpr const char* COPIED = "Copied to the clipboard - paste it to share";
    static constexpr const char* NOT_COPIED = "Could not copy to the clipboard";
    static constexpr double TOAST_SECONDS = 2.0;
    // The app reported to the result callback: where the text went.
    static constexpr const char* APP = "clipboard";

    // Observer references: both outlive the service.
    ClipboardShareService(Clipboard& clipboard, ToastService& toasts) : clipboard_(clipboard), toasts_(toasts) {}

    // Result "Unknown" once copied (whether the player pastes it is not known), "NotShared" when the copy failed.
    void Share(const ShareRequest& request, Result onResult) override;
    bool IsAppInstalled(const std::string&) const override { return false; }

    // The clipboard text of a request: the subject on its own line above the text, when there is one.
    static std::string ClipboardText(const ShareRequest& request);

private:
    Clipboard& clipboard_;
    ToastService& toasts_;
};

}  // namespace tp
