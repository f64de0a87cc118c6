#include "startup/StartupManager.h"

#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "startup/LocalizationManager.h"

namespace tp {

namespace {

Routine ShowWhenReady(NodeHandle waiting, NodeHandle screen) {
    co_await WaitUntil([] { return LocalizationManager::instance != nullptr && LocalizationManager::instance->GetIsReady(); });
    if (Node* n = waiting.Get()) n->SetActive(false);
    if (Node* n = screen.Get()) n->SetActive(true);
}

}  // namespace

void StartupManager::Start() { StartCoroutine(ShowWhenReady(localisedScreen, mainMenuScreen)); }

}  // namespace tp
