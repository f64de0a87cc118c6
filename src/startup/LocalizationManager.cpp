/*
 * Reads one language's keyed texts into a map and answers lookups from it. LoadTextsThenLogin is
 * the full path: it picks the file, has ReadLocalizedText fill the map and set isReady, and then
 * the login scene opens. Other components poll isReady, so its value after a failure matters as
 * much as after a success.
 */
#include "startup/LocalizationManager.h"

#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineWait.h"
#include "platform/storage/DataFolder.h"
#include "startup/LocalizationData.h"

#include <cstdio>

namespace tp {

void LocalizationManager::Awake() { GetEngine().DontDestroyOnLoad(&GetNode()); }

void LocalizationManager::ErrorLog(std::string_view line) const {
    if (errorLog_) {
        errorLog_(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

bool LocalizationManager::LoadLocalizedText(std::string_view fileName) {
    if (!ReadLocalizedText(fileName)) return false;
    // self is a parameter, not a capture: the coroutine frame keeps its parameters, while the
    // lambda object is gone after this statement.
    StartCoroutine([](LocalizationManager& self) -> Routine {
        co_await WaitUntil([&self] { return self.isReady; });
        self.GetSceneManager().LoadScene(std::string(URL::LOGIN_SCENE));
    }(*this));
    return true;
}

bool LocalizationManager::ReadLocalizedText(std::string_view fileName) {
    localizedText.clear();
    isReady = false;
    isHindi = fileName == HINDI_FILE;
    std::optional<std::string> text;
    if (shippedData_ && shippedData_->Exists(fileName)) {
        text = shippedData_->ReadAll(fileName);
    }
    if (!text) {
        ErrorLog("Cannot Find File!!");
        // Ready with an empty map: waiters go on, and each lookup gives
        // missingLocalizedTextString.
        isReady = true;
        return false;
    }
    auto data = LocalizationData::CreateFromJSON(*text);
    if (!data) {
        // A broken file is a packaging fault: the waiting screen keeps waiting rather than showing wrong texts.
        ErrorLog("Cannot read the text file " + std::string(fileName));
        return false;
    }
    for (const auto& item : data->items) {
        // A key given twice keeps its first text.
        localizedText.emplace(item.key, item.value);
    }
    URL::DebugPrint("data loaded : " + std::to_string(localizedText.size()));
    isReady = true;
    return true;
}

const std::string& LocalizationManager::GetLocalizedValue(std::string_view key) const {
    // The map's std::less<> lets a string_view be looked up without building a string. The
    // reference returned holds only until the next read clears the map.
    auto it = localizedText.find(key);
    return it == localizedText.end() ? missingLocalizedTextString : it->second;
}

void LocalizationManager::LoadTextsThenLogin(Component& caller, int language) {
    if (instance != nullptr && instance->LoadLocalizedText(FileFor(language))) {
        return;
    }
    caller.GetSceneManager().LoadScene(std::string(URL::LOGIN_SCENE));
}

}  // namespace tp
