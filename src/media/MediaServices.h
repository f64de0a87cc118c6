#pragma once

#include <functional>
#include <string_view>

namespace tp {

class AssetBundleService;
class DataFolder;
class HttpClient;
class SettingsStore;

// What the download components reach outside themselves. Observer pointers; any may be null, and a download
// that needs a missing one fails (and is logged).
struct MediaServices {
    HttpClient* http = nullptr;
    DataFolder* dataFolder = nullptr;  // the persistent data folder: the picture cache
    SettingsStore* settings = nullptr;
    AssetBundleService* bundles = nullptr;
    // The log (errors); the session's log when empty.
    std::function<void(std::string_view line)> log;

    void Log(std::string_view line) const;
};

}  // namespace tp
