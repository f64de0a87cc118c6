#include "media/PictureCache.h"

#include "core/GameManager.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"

namespace tp {

bool PictureCache::IsSafeKey(std::string_view key) {
    return !key.empty() && key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           key.find("..") == std::string_view::npos && key != ".";
}

std::optional<std::string> PictureCache::FileName(std::string_view key) {
    if (!IsSafeKey(key)) return std::nullopt;
    return std::string(key) + std::string(EXTENSION);
}

bool PictureCache::HasPictureSignature(std::string_view bytes) { return GameManager::HasPictureSignature(bytes); }

bool PictureCache::Has(std::string_view key) const {
    auto name = FileName(key);
    return name && folder_ != nullptr && folder_->Exists(*name);
}

std::optional<std::string> PictureCache::Read(std::string_view key) const {
    auto name = FileName(key);
    if (!name || folder_ == nullptr) return std::nullopt;
    return folder_->ReadAll(*name);
}

bool PictureCache::Store(std::string_view key, std::string_view address, std::string_view bytes) {
    auto name = FileName(key);
    if (!name || folder_ == nullptr || !folder_->WriteAll(*name, bytes)) return false;
    if (settings_ != nullptr) settings_->SetString(key, address);
    return true;
}

std::string PictureCache::SourceOf(std::string_view key) const {
    return settings_ != nullptr ? settings_->GetString(key) : std::string();
}

std::string JoinAddress(std::string_view left, std::string_view right) {
    std::string out(left);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(right);
    return out;
}

}  // namespace tp
