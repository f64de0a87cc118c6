/*
 * Reads and writes the language through the current session's store, looked up anew on each call,
 * so a session that appears later is picked up.
 */
#include "startup/LanguageSetting.h"

#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "platform/storage/SettingsStore.h"

namespace tp {

SettingsStore* LanguageSetting::Store() {
    return GameManager::Instance != nullptr ? GameManager::Instance->Services().settings : nullptr;
}

int LanguageSetting::Get() {
    SettingsStore* store = Store();
    // An unset language and a missing store both give the default; IsChosen tells whether a value
    // was stored.
    return store ? store->GetInt(SettingsKeys::LANGUAGE, SettingsKeys::LANGUAGE_DEFAULT) : SettingsKeys::LANGUAGE_DEFAULT;
}

bool LanguageSetting::IsChosen() {
    SettingsStore* store = Store();
    return store != nullptr && store->HasKey(SettingsKeys::LANGUAGE);
}

void LanguageSetting::Set(int language) {
    SettingsStore* store = Store();
    if (store == nullptr || !store->SetInt(SettingsKeys::LANGUAGE, language)) {
        if (GameManager::Instance != nullptr) GameManager::Instance->WriteLog("Cannot store the language");
    }
}

}  // namespace tp
