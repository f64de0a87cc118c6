/*
 * Turns a key into a message in the player's language, falling back to the English text when there
 * is no manager or no such key, and writes messages in the matching font.
 */
#include "andarbahar/ABText.h"

#include "platform/ui/Text.h"
#include "startup/LocalizationManager.h"

namespace tp {

std::string ABText::Get(std::string_view key, std::string_view english) {
    const LocalizationManager* manager = LocalizationManager::instance;
    if (manager == nullptr) return std::string(english);
    auto it = manager->localizedText.find(key);
    return it == manager->localizedText.end() ? std::string(english) : it->second;
}

void ABText::Set(Text* label, std::string_view key, std::string_view english, std::string_view suffix) {
    Show(label, Get(key, english) + std::string(suffix));
}

void ABText::Show(Text* label, const std::string& text) {
    if (label == nullptr) return;
    if (const LocalizationManager* manager = LocalizationManager::instance) {
        // The weight is read back from the label's current font name, so "Sans-bold" becomes the
        // language's font plus "-bold" and stays bold on later calls.
        const bool bold = label->font.size() > 5 && label->font.compare(label->font.size() - 5, 5, "-bold") == 0;
        label->font = (manager->isHindi ? manager->_hiFont : manager->_enFont) + (bold ? "-bold" : "");
    }
    label->SetText(text);
}

}  // namespace tp
