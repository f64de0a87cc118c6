/*
 * Gives the installation one random identifier, looked for first in memory, then in the data
 * folder, and made new only when both fail. Text from the file is trimmed and must pass
 * IsValidIdentifier before it is accepted.
 */
#include "platform/services/StoredDeviceIdService.h"

#include "platform/storage/DataFolder.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

namespace tp {

namespace {

constexpr std::size_t ID_BYTES = 16;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string StoredDeviceIdService::NewIdentifier() {
    unsigned char bytes[ID_BYTES];
    std::size_t filled = 0;
    while (filled < ID_BYTES) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what is already filled.
        const ssize_t got = ::getrandom(bytes + filled, ID_BYTES - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        // High half first: byte 0x3f gives "3f".
        id.push_back(HEX[b >> 4]);
        id.push_back(HEX[b & 15]);
    }
    return id;
}

bool StoredDeviceIdService::IsValidIdentifier(const std::string& text) {
    return text.size() == ID_BYTES * 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string StoredDeviceIdService::DeviceUniqueIdentifier() {
    if (!cached_.empty()) return cached_;
    if (const auto stored = folder_.ReadAll(FILE_NAME)) {
        std::string id = Trimmed(*stored);
        if (IsValidIdentifier(id)) return cached_ = id;
    }
    // A missing or damaged file gets a fresh id; should it not save, the id still holds for this run.
    cached_ = NewIdentifier();
    // An empty id is neither saved nor treated as cached, so the next call tries again.
    if (!cached_.empty()) folder_.WriteAll(FILE_NAME, cached_ + "\n");
    return cached_;
}

}  // namespace tp
