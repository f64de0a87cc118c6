#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

// Serves the files of one folder: pictures, stock profile pictures and asset bundles. Only plain names are
// accepted (letters, digits, ".", "-", "_" per segment); anything that could leave the folder is refused.
class AssetFolder {
public:
    static constexpr std::uintmax_t MAX_FILE_BYTES = 32 * 1024 * 1024;

    explicit AssetFolder(std::filesystem::path root);

    struct File {
        std::string contentType;
        std::string bytes;
    };
    // `relative` is the part of the request path below the folder, e.g. "Android//gifts" or "3.png".
    std::optional<File> Read(const std::string& relative) const;

    struct Image {
        std::string key;   // file name without extension
        std::string name;  // file name
    };
    // The pictures (.png, .jpg, .jpeg) at the top of the folder, sorted by name.
    std::vector<Image> Images() const;

private:
    std::filesystem::path root_;
};

}  // namespace tp::server
