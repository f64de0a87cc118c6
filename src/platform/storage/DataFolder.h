#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

// Files of one app folder: the private data folder (picture cache, device id, pending notifications) or the
// read-only folder of files shipped with the app. Names come from outside (image keys of the server), so a name
// is accepted only as a relative path that stays inside the folder: no absolute path, no "." or ".." part, no
// empty part, no backslash, no NUL. "a/b.png" is allowed and makes the sub-folder on write.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);
    // A folder that refuses every write, for the shipped files.
    static DataFolder ReadOnly(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    bool IsReadOnly() const { return readOnly_; }

    static bool IsSafeName(std::string_view name);
    // The full path of a safe name, nullopt for an unsafe one.
    std::optional<std::filesystem::path> PathOf(std::string_view name) const;

    bool Exists(std::string_view name) const;
    std::optional<std::string> ReadAll(std::string_view name) const;
    // Atomic: the bytes go to a temporary file that is synced and then renamed over the name, so a reader or a
    // crash sees the old file or the new one, never a part. False for an unsafe name, a read-only folder or an
    // I/O failure.
    bool WriteAll(std::string_view name, std::string_view bytes);
    // Adds the bytes at the end of the file (made when absent) in one write and syncs it; for logs of lines.
    bool Append(std::string_view name, std::string_view bytes);
    bool Remove(std::string_view name);

private:
    DataFolder(std::filesystem::path root, bool readOnly);
    std::filesystem::path root_;
    bool readOnly_ = false;
};

}  // namespace tp
