#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class DataFolder;
class SettingsStore;

// The picture cache: the file of image key k is k + ".png" in the app's data folder, holding the bytes exactly
// as downloaded, and the settings store keeps the address the file came from under SOURCE_PREFIX + k, apart from
// the settings themselves (a record of the older form, under k alone, is read once and moved). Image keys come from the
// server, so a key is used only when it is a plain name that cannot leave the folder: not empty, no path
// separator ("/" or "\"), no "..", no NUL.
class PictureCache {
public:
    static constexpr std::string_view EXTENSION = ".png";
    static constexpr std::string_view SOURCE_PREFIX = "picture-source:";

    PictureCache(DataFolder* folder, SettingsStore* settings) : folder_(folder), settings_(settings) {}

    static bool IsSafeKey(std::string_view key);
    // key + ".png" for a safe key.
    static std::optional<std::string> FileName(std::string_view key);
    // The start of a PNG or a JPEG file.
    static bool HasPictureSignature(std::string_view bytes);

    bool Has(std::string_view key) const;
    // The cached file is there and reads as a picture (a PNG or a JPEG, with any header such as EXIF).
    bool HasPicture(std::string_view key) const;
    std::optional<std::string> Read(std::string_view key) const;
    // Writes the file and records its address; false when the key is unsafe or the write failed.
    bool Store(std::string_view key, std::string_view address, std::string_view bytes);
    // The address the cached file came from; empty when none is recorded.
    std::string SourceOf(std::string_view key) const;
    bool HasSource(std::string_view key) const;

private:
    DataFolder* folder_;
    SettingsStore* settings_;
};

// "left/right": a "/" is put between them unless left already ends with one (or is empty).
std::string JoinAddress(std::string_view left, std::string_view right);

}  // namespace tp
