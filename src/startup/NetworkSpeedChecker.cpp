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
    std::size_t index = SpriteIndex(GameManager::Instance->internetSpeed);
    Node* node = networkImage.Get();
    auto* image = node ? node->GetComponent<Image>() : nullptr;
    if (image != nullptr && index < sprites.size()) image->sprite = sprites[index];
}

}  // namespace tp
