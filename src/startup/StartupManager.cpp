#include "startup/StartupManager.h"

#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "startup/LocalizationManager.h"

namespace tp {

namespace {

bool TextsReady() { return LocalizationManager::instance != nullptr && LocalizationManager::instance->GetIsReady(); }

void Show(const NodeHandle& waiting, const NodeHandle& screen) {
    if (Node* n = waiting.Get()) n->SetActive(false);
    if (Node* n = screen.Get()) n->SetActive(true);
}

Routine ShowWhenReady(NodeHandle waiting, NodeHandle screen) {
    co_await WaitUntil(TextsReady);
    Show(waiting, screen);
}

}  // namespace

void StartupManager::Start() {
    // The first check is at once, so texts that are already there show the screen in the scene's first frame.
    if (TextsReady()) {
        Show(localisedScreen, mainMenuScreen);
    } else {
        StartCoroutine(ShowWhenReady(localisedScreen, mainMenuScreen));
    }
}

}  // namespace tp
