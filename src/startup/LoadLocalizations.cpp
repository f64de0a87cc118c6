/*
 * Serves the language choice screen: a button stores its language and goes on to the login scene,
 * with the loading overlay shown from the click onwards.
 */
#include "startup/LoadLocalizations.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "startup/LanguageSetting.h"
#include "startup/LocalizationManager.h"

namespace tp {

namespace {
void Overlay(bool shown) {
    if (GameManager::Instance != nullptr && GameManager::Instance->loadingCanvas != nullptr) {
        GameManager::Instance->loadingCanvas->LoadingState(shown, false);
    }
}
}  // namespace

void LoadLocalizations::Start() { Overlay(false); }

void LoadLocalizations::LoadEnglish() { Choose(0); }

void LoadLocalizations::LoadHindi() { Choose(1); }

void LoadLocalizations::Choose(int language) {
    Overlay(true);
    // Stored before the texts load, so code that reads LanguageSetting from here on gets the new
    // choice.
    LanguageSetting::Set(language);
    LocalizationManager::LoadTextsThenLogin(*this, language);
}

}  // namespace tp
