#pragma once

namespace tp {

class SettingsStore;

// The "Language" setting through the session's settings store (0 English, 1 Hindi; absent until chosen).
class LanguageSetting {
public:
    // The session's store, or nullptr without a session or store.
    static SettingsStore* Store();
    static int Get();
    static bool IsChosen();
    static void Set(int language);
};

}  // namespace tp
