/*
 * Gives a scene label its Hindi text and font once, at start. Awake looks up just the kind of
 * label useDefaultText names, so the other pointer stays null, and Start changes nothing without a
 * session, which holds the fonts.
 */
#include "startup/Localisation.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/ui/RichText.h"
#include "startup/LanguageSetting.h"

namespace tp {

void Localisation::Awake() {
    if (useDefaultText) {
        _defaulttext = GetNode().GetComponent<Text>();
    } else {
        _text = GetNode().GetComponent<RichText>();
    }
}

void Localisation::Start() {
    if (LanguageSetting::Get() != 1 || GameManager::Instance == nullptr) return;
    const GameManager& session = *GameManager::Instance;
    if (useDefaultText && _defaulttext != nullptr) {
        _defaulttext->font = session.defaulthindiFont;
        _defaulttext->SetText(aText);
    } else if (!useDefaultText && _text != nullptr) {
        _text->font = session.hindiFont;
        _text->SetText(aText);
    }
}

}  // namespace tp
