/*
 * Maps an image key to a file in the data folder and to a settings record of its source address.
 * File access goes through FileName, so Has, Read and Store share one key check. Both pointers are
 * borrowed and may be null: without a folder nothing is found or stored, without settings no
 * source is known. The source queries are const but may still write to the settings, as they move
 * old records.
 */
#include "media/PictureCache.h"

#include "core/GameManager.h"
#include "media/PictureDecoder.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"

namespace tp {

bool PictureCache::IsSafeKey(std::string_view key) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it. A key
    // such as "a..b" is refused too, while "a.b" passes.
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

// Reads the file on each call, so it costs more than Has, which only asks whether the file exists.
bool PictureCache::HasPicture(std::string_view key) const {
    auto bytes = Read(key);
    return bytes && PictureDecoder::Decode(*bytes).has_value();
}

std::optional<std::string> PictureCache::Read(std::string_view key) const {
    auto name = FileName(key);
    if (!name || folder_ == nullptr) return std::nullopt;
    return folder_->ReadAll(*name);
}

bool PictureCache::Store(std::string_view key, std::string_view address, std::string_view bytes) {
    auto name = FileName(key);
    // The file is written first, so a failed write records no address for bytes that were not
    // stored.
    if (!name || folder_ == nullptr || !folder_->WriteAll(*name, bytes)) return false;
    if (settings_ != nullptr) settings_->SetString(std::string(SOURCE_PREFIX) + std::string(key), address);
    return true;
}

namespace {

// Moves a source record of the older form (under the bare key) to its own key once. Only a record that looks
// like an address is moved: a bare key may as well be one of the settings, which stays as it is.
void MoveOldSource(SettingsStore& settings, std::string_view key, const std::string& recordKey) {
    if (settings.HasKey(recordKey) || !settings.HasKey(key)) return;
    const std::string old = settings.GetString(key);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (old.rfind("http://", 0) != 0 && old.rfind("https://", 0) != 0) return;
    // Written before the old key is deleted, so the address is on record throughout.
    settings.SetString(recordKey, old);
    settings.DeleteKey(key);
}

}  // namespace

std::string PictureCache::SourceOf(std::string_view key) const {
    if (settings_ == nullptr) return {};
    const std::string recordKey = std::string(SOURCE_PREFIX) + std::string(key);
    MoveOldSource(*settings_, key, recordKey);
    return settings_->GetString(recordKey);
}

bool PictureCache::HasSource(std::string_view key) const {
    if (settings_ == nullptr) return false;
    const std::string recordKey = std::string(SOURCE_PREFIX) + std::string(key);
    // Must run before the query, or an address still under the bare key would be reported as
    // missing.
    MoveOldSource(*settings_, key, recordKey);
    return settings_->HasKey(recordKey);
}

std::string JoinAddress(std::string_view left, std::string_view right) {
    std::string out(left);
    // "a" and "b" give "a/b"; an empty left side gives just "b".
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(right);
    return out;
}

}  // namespace tp
