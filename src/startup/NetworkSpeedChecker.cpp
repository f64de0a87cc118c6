#include "startup/NetworkSpeedChecker.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/ui/Image.h"

namespace tp {

std::size_t NetworkSpeedChecker::SpriteIndex(double internetSpeed) {
    if (internetSpeed > 100) return 0;
    if (internetSpeed > 50) return 1;
    if (internetSpeed > 25) return 2;
    return 3;
}

void NetworkSpeedChecker::Update() {
    if (GameManager::Instance == nullptr) return;
    // A line that stopped answering is shown as the weakest, not as its last speed.
    std::size_t index = GameManager::Instance->isConnectedToInternet ? SpriteIndex(GameManager::Instance->internetSpeed)
                                                                     : SpriteIndex(0);
    Node* node = networkImage.Get();
    auto* image = node ? node->GetComponent<Image>() : nullptr;
    if (image != nullptr && index < sprites.size()) image->sprite = sprites[index];
}

}  // namespace tp
