/*
 * Turns a request path into the bytes of one file below the root, and lists the pictures at its
 * top. Read checks the text segment by segment, then resolves links on disk and checks where the
 * result really lies. Every refusal or disk failure in Read gives the same empty result, without a
 * reason. Only the root path is kept, so each call looks at the disk afresh.
 */
#include "server/api/AssetFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tp::server {
namespace {

// "." and ".." are made of allowed characters, so they need their own test. Backslash, colon and
// percent fail the list, so a segment cannot bring in a separator or a drive.
bool IsSafeSegment(const std::string& segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

std::string ContentType(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

// Compares whole components, not text: /srv/a does not contain /srv/ab. Both paths must already be
// canonical.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

}  // namespace

AssetFolder::AssetFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<AssetFolder::File> AssetFolder::Read(const std::string& relative) const {
    std::filesystem::path path = root_;
    std::string segment;
    std::istringstream parts(relative);
    bool any = false;
    while (std::getline(parts, segment, '/')) {
        if (segment.empty()) continue;  // the client's asset address doubles a "/"
        if (!IsSafeSegment(segment)) return std::nullopt;
        path /= segment;
        any = true;
    }
    // An empty path or "//" names no file.
    if (!any) return std::nullopt;
    std::error_code error;
    auto root = std::filesystem::canonical(root_, error);
    if (error) return std::nullopt;
    // A link inside the folder must not lead out of it.
    auto real = std::filesystem::canonical(path, error);
    if (error || !IsWithin(root, real) || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
    auto size = std::filesystem::file_size(real, error);
    if (error || size > MAX_FILE_BYTES) return std::nullopt;
    std::ifstream in(real, std::ios::binary);
    if (!in) return std::nullopt;
    // The size measured above fixes the buffer: a file that shrinks meanwhile fails the read, one
    // that grows is cut there.
    File file{ContentType(real), std::string(size, '\0')};
    if (!in.read(file.bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return file;
}

std::vector<AssetFolder::Image> AssetFolder::Images() const {
    std::vector<Image> images;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
        if (!entry.is_regular_file(error)) continue;
        std::string name = entry.path().filename().string();
        std::string type = ContentType(entry.path());
        if (!IsSafeSegment(name) || (type != "image/png" && type != "image/jpeg")) continue;
        images.push_back({entry.path().stem().string(), name});
    }
    // Directory order is unspecified. Names compare as text, so "10.png" comes before "2.png".
    std::sort(images.begin(), images.end(), [](const Image& a, const Image& b) { return a.name < b.name; });
    return images;
}

}  // namespace tp::server
