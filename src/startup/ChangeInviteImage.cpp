/*
 * Puts the Hindi sprite on the picture element each frame while the language setting is 1;
 * otherwise it changes nothing.
 */
#include "startup/ChangeInviteImage.h"

#include "platform/engine/Node.h"
#include "platform/ui/Image.h"
#include "startup/LanguageSetting.h"

namespace tp {

void ChangeInviteImage::Update() {
    if (LanguageSetting::Get() != 1) return;
    if (Node* node = img.Get()) {
        if (auto* image = node->GetComponent<Image>()) image->sprite = sp;
    }
}

}  // namespace tp
