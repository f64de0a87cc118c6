#pragma once

#include "platform/engine/FirstInstance.h"
#include "platform/storage/DataFolder.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

// The keyed texts of one language, loaded from a file shipped with the app; one instance for the whole run.
// Loading a file that exists leads on to the login scene once the texts are ready.
class LocalizationManager : public FirstInstance<LocalizationManager> {
public:
    static constexpr std::string_view HINDI_FILE = "localisedText_hi.json";
    static constexpr std::string_view ENGLISH_FILE = "localisedText_en.json";
    static inline LocalizationManager*& instance = FirstInstance<LocalizationManager>::Instance;

    using Log = std::function<void(std::string_view line)>;

    LocalizationManager() = default;
    // shippedDir: the read-only data folder; errorLog: failures (standard error when empty).
    explicit LocalizationManager(std::filesystem::path shippedDir, Log errorLog = {})
        : shippedData_(DataFolder::ReadOnly(std::move(shippedDir))), errorLog_(std::move(errorLog)) {}

    std::string missingLocalizedTextString = "Key not found";
    std::map<std::string, std::string, std::less<>> localizedText;
    bool isReady = false;
    std::string _hiFont = "hindi";    // scene data
    std::string _enFont = "english";  // scene data
    bool isHindi = false;

    // Loads a keyed text file of the read-only data folder. True when the file was read and the routine that
    // opens the login scene once the texts are ready was started; false for a missing or unreadable file.
    bool LoadLocalizedText(std::string_view fileName);
    // The same load without leading on to the login scene (a scene opened directly reads its texts itself).
    bool ReadLocalizedText(std::string_view fileName);
    const std::string& GetLocalizedValue(std::string_view key) const;
    bool GetIsReady() const { return isReady; }

    // The file of a "Language" value (1 Hindi, otherwise English).
    static std::string_view FileFor(int language) { return language == 1 ? HINDI_FILE : ENGLISH_FILE; }
    // Loads the texts of the language and opens the login scene through them; opens it at once when the texts
    // cannot be loaded (or there is no manager), so the player always gets on.
    static void LoadTextsThenLogin(Component& caller, int language);

    std::string_view TypeName() const override { return "LocalizationManager"; }

protected:
    void Awake() override;

private:
    void ErrorLog(std::string_view line) const;

    std::optional<DataFolder> shippedData_;
    Log errorLog_;
};

}  // namespace tp
