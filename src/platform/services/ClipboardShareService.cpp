/*
 * Joins a share request into one clipboard text, then reports the outcome by toast and optional
 * callback.
 */
#include "platform/services/ClipboardShareService.h"

#include "platform/services/Clipboard.h"
#include "platform/services/ToastService.h"

namespace tp {

std::string ClipboardShareService::ClipboardText(const ShareRequest& request) {
    // An empty part adds no newline: subject "A" with text "B" gives two lines, "A" alone gives
    // one.
    if (request.subject.empty()) return request.text;
    if (request.text.empty()) return request.subject;
    return request.subject + "\n" + request.text;
}

void ClipboardShareService::Share(const ShareRequest& request, Result onResult) {
    const bool copied = clipboard_.SetText(ClipboardText(request));
    toasts_.Show(copied ? COPIED : NOT_COPIED, TOAST_SECONDS);
    if (onResult) onResult(copied ? "Unknown" : "NotShared", copied ? APP : "");
}

}  // namespace tp
