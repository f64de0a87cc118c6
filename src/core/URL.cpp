/*
 * Builds request and asset addresses from the configured server, writes log lines and shortens
 * player names for display. A request with a payload goes through CALLAPI, which encrypts it with
 * the session's cipher and yields no address when that fails. The logging and naming helpers are
 * static and look up GameManager::Instance themselves, so they also work before a session exists.
 */
#include "core/URL.h"

#include "core/AppConfig.h"
#include "core/EncDec.h"
#include "core/GameManager.h"
#include "platform/engine/Engine.h"

namespace tp {

namespace {

// '\t' to '\r' covers the codes 9 to 13. The unsigned parameter keeps UTF-8 bytes from 0x80 up out
// of that range, so letters outside ASCII are not cut.
bool IsTrimSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result points into the caller's text, which has to outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimSpace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsTrimSpace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

// The first `count` characters; a multi-byte UTF-8 character is never split.
std::string_view FirstCharacters(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t taken = 0; i < s.size() && taken < count; ++taken) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character: for "éabc" and a count of 3 the end
        // lands at byte 4, after "éab".
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    return s.substr(0, i);
}

}  // namespace

URL::URL(std::string baseUrl, std::string port, std::string assetUrl)
    : BASEURL(std::move(baseUrl)), PORT(port.empty() ? std::string(DEFAULT_PORT) : std::move(port)) {
    // Reads the member BASEURL because the parameter baseUrl was already moved from. The port is
    // left out of the default asset address.
    assetBundleUrl_ = assetUrl.empty() ? BASEURL + "/" + std::string(ASSET_FOLDER) : std::move(assetUrl);
}

URL::URL(const AppConfig& config) : URL(config.baseUrl, config.apiPort, config.assetUrl) {}

void URL::Awake() {
    GetEngine().DontDestroyOnLoad(&GetNode());
}

void URL::Start() {
    DebugPrint("URL PATH : " + assetBundleUrl_);
}

std::string URL::BASE_URL() const {
    return BASEURL + ":" + PORT + "/";
}

std::optional<std::string> URL::CALLAPI(std::string_view api, std::string_view response, const EncDec& security) const {
    if (response.empty()) {
        return CALLAPI(api);
    }
    auto cipher = security.Encrypt(response);
    if (!cipher) {
        LogError("CALLAPI " + std::string(api) + ": " + cipher.error);
        return std::nullopt;
    }
    return BASE_URL() + std::string(api) + "?id=" + *cipher;
}

std::optional<std::string> URL::CALLAPI(std::string_view api, std::string_view response) const {
    // Tested before the session, so a bare address needs no cipher.
    if (response.empty()) {
        return CALLAPI(api);
    }
    GameManager* session = GameManager::Instance;
    if (session == nullptr || session->security == nullptr) {
        LogError("CALLAPI " + std::string(api) + ": no payload cipher");
        return std::nullopt;
    }
    return CALLAPI(api, response, *session->security);
}

std::string URL::CALLAPI(std::string_view api) const {
    return BASE_URL() + std::string(api);
}

std::string URL::AssetBundleURL() const {
    return assetBundleUrl_ + "/" + std::string(DEVICE_TYPE);
}

void URL::DebugPrint(std::string_view message) {
    if (GameManager* session = GameManager::Instance; session != nullptr && session->isDebuging) {
        session->WriteLog(message);
    }
}

void URL::LogError(std::string_view message) {
    if (GameManager* session = GameManager::Instance) {
        session->WriteLog(message);
    } else {
        GameManager::WriteToStandardError(message);
    }
}

std::string URL::GuestName(std::string_view name) {
    std::string_view trimmed = Trim(name);
    if (trimmed.empty()) {
        return {};
    }
    // The second trim matters when the cut ends in a space: "Al Bo" gives "Al ", and the result is
    // "KRV_Al".
    return std::string(Trim("KRV_" + std::string(FirstCharacters(trimmed, 3))));
}

std::string URL::TrimName(std::string_view name) {
    if (GameManager* session = GameManager::Instance; session != nullptr && session->isFacebookLogin) {
        return std::string(name);
    }
    return GuestName(name);
}

std::string URL::TrimNameForOthers(std::string_view name, bool isLoginWithFacebook, std::string_view tempname) {
    if (!isLoginWithFacebook) {
        return GuestName(name);
    }
    // "-1" means that no display name was chosen.
    if (tempname != "-1") {
        return std::string(tempname);
    }
    return std::string(name.substr(0, name.find_first_of(" \t")));
}

std::string URL::TrimNameForSideshow(std::string_view name, std::string_view isLoginWithFacebook,
                                     std::string_view tempname) {
    return TrimNameForOthers(name, isLoginWithFacebook == "1", tempname);
}

}  // namespace tp
