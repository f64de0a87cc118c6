/*
 * Reads and changes files under one root folder, addressed by relative names. Each operation first
 * turns its name into a path through PathOf, which gives nothing for a name IsSafeName refuses,
 * and those that change files also stop when the folder is read-only. WriteAll replaces a file
 * through a temporary one, while Append writes to the file itself.
 */
#include "platform/storage/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace tp {

namespace {

// write may take only part of the bytes, so the view shrinks by what was accepted until nothing is
// left; empty input succeeds at once.
bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is durable only once the folder entry itself is synced.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path root) : DataFolder(std::move(root), false) {}
DataFolder::DataFolder(std::filesystem::path root, bool readOnly) : root_(std::move(root)), readOnly_(readOnly) {}

DataFolder DataFolder::ReadOnly(std::filesystem::path root) { return DataFolder(std::move(root), true); }

bool DataFolder::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Checks each part between slashes: "a/../b" yields "a" and then "..", which is refused. After
    // the last part, start becomes size + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> DataFolder::PathOf(std::string_view name) const {
    if (!IsSafeName(name)) return std::nullopt;
    return root_ / std::filesystem::path(std::string(name));
}

bool DataFolder::Exists(std::string_view name) const {
    const auto path = PathOf(name);
    std::error_code error;
    // The error_code overload makes a failed lookup answer false instead of throwing.
    return path && std::filesystem::is_regular_file(*path, error);
}

std::optional<std::string> DataFolder::ReadAll(std::string_view name) const {
    const auto path = PathOf(name);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool DataFolder::WriteAll(std::string_view name, std::string_view bytes) {
    const auto path = PathOf(name);
    if (readOnly_ || !path) return false;
    const std::filesystem::path folder = path->parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;

    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // For "a/b.png" it is "a/.b.png." plus six characters filled in by mkstemp.
    std::string tempName = ".";
    tempName += path->filename().string();
    tempName += ".XXXXXX";
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    const bool written = WriteFully(fd, bytes) && ::fsync(fd) == 0;
    // Closed even after a failed write, so the descriptor does not leak; a failing close also
    // stops the rename.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path->c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool DataFolder::Append(std::string_view name, std::string_view bytes) {
    const auto path = PathOf(name);
    if (readOnly_ || !path) return false;
    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) return false;
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Unlike in WriteAll, a failure partway can leave some of the bytes in the file.
    const bool written = WriteFully(fd, bytes) && ::fsync(fd) == 0;
    // close stands first in the condition so that it also runs when the write failed.
    return ::close(fd) == 0 && written;
}

bool DataFolder::Remove(std::string_view name) {
    const auto path = PathOf(name);
    if (readOnly_ || !path) return false;
    std::error_code error;
    // remove gives false without an error when nothing was there, so a missing file also returns
    // false.
    return std::filesystem::remove(*path, error) && !error;
}

}  // namespace tp
