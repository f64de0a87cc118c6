#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tp {

// The persistent key-value settings store: 32-bit integers, floats and strings in one SQLite file. Every Set
// commits at once with a full sync, so a kill at any moment keeps everything written before it. A key has one
// type at a time; reading it as another type gives the default, and setting it with another type replaces it.
// Reads come from memory after a key's first read; writes go to the file and drop what they change, so the file
// must not be written by anyone but this store while it is open. Main thread only.
class SettingsStore {
public:
    // The store's file name in the app's data folder.
    static constexpr const char* FILE_NAME = "settings.db";

    // path ":memory:" gives a private store that lives as long as the object (tests). Returns nullptr when the
    // file cannot be opened or prepared; `error` then says why.
    static std::unique_ptr<SettingsStore> Open(const std::string& path, std::string* error = nullptr);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    // Each returns false when the write did not reach the file (the store is then unchanged).
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
