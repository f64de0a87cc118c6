/*
 * Fills a label once from the keyed texts. The font name is built from the language and the face:
 * Hindi with bold gives "hindi-bold" by default.
 */
#include "startup/LocalizedText.h"

#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "startup/LocalizationManager.h"

namespace tp {

void LocalizedText::Start() {
    LocalizationManager* manager = LocalizationManager::instance;
    Text* text = GetNode().GetComponent<Text>();
    if (manager == nullptr || text == nullptr) return;
    text->font = (manager->isHindi ? manager->_hiFont : manager->_enFont) + (bold ? "-bold" : "");
    text->SetText(manager->GetLocalizedValue(key));
}

}  // namespace tp
