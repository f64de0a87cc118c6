/*
 * Turns one scene node on or off as the loading overlay; Start hides it first, and a missing node
 * counts as not shown.
 */
#include "startup/LoadingCanvas.h"

#include "platform/engine/Node.h"

namespace tp {

void LoadingCanvas::LoadingState(bool isActive, bool tip) {
    if (Node* overlay = loadingGOWithoutTip.Get()) {
        overlay->SetActive(isActive && !tip);
    }
}

bool LoadingCanvas::IsShown() const {
    Node* overlay = loadingGOWithoutTip.Get();
    return overlay != nullptr && overlay->ActiveSelf();
}

void LoadingCanvas::Start() { LoadingState(false, false); }

}  // namespace tp
