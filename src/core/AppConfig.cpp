/*
 * Reads client settings from TOML text and from key=value overrides, and checks them as a whole.
 * One table of keys drives this: it finds the member a name stands for, says which kind of value
 * fits, and marks what Describe must hide. Load reads the file and hands its text to Parse, which
 * applies the file's entries, then the overrides, then Check. The first problem ends the load with
 * a message and no config, so a caller gets either a complete config or a reason.
 */
#include "core/AppConfig.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tp {

namespace {

enum class Kind { TEXT, PORT, FLAG };

// Exactly one member pointer is set: flag for Kind::FLAG, text for the other kinds. The kind must
// be tested before either is followed, as the other one is null.
struct Key {
    const char* name;
    Kind kind;
    std::string AppConfig::*text;
    bool AppConfig::*flag;
    bool secret;
};

// A setting exists only through its row here: without one its name is refused as unknown, and
// neither KeyNames nor Describe lists it. The row order is the order of both lists.
const Key KEYS[] = {
    {"base_url", Kind::TEXT, &AppConfig::baseUrl, nullptr, false},
    {"api_port", Kind::PORT, &AppConfig::apiPort, nullptr, false},
    {"asset_url", Kind::TEXT, &AppConfig::assetUrl, nullptr, false},
    {"aes_key", Kind::TEXT, &AppConfig::aesKey, nullptr, true},
    {"aes_iv", Kind::TEXT, &AppConfig::aesIv, nullptr, true},
    {"ca_file", Kind::TEXT, &AppConfig::caFile, nullptr, false},
    {"probe_url", Kind::TEXT, &AppConfig::probeUrl, nullptr, false},
    {"debug", Kind::FLAG, nullptr, &AppConfig::debug, false},
    {"push_app_id", Kind::TEXT, &AppConfig::pushAppId, nullptr, false},
    {"support_mail", Kind::TEXT, &AppConfig::supportMail, nullptr, false},
    {"privacy_url", Kind::TEXT, &AppConfig::privacyUrl, nullptr, false},
    {"facebook_page_url", Kind::TEXT, &AppConfig::facebookPageUrl, nullptr, false},
    {"download_url", Kind::TEXT, &AppConfig::downloadUrl, nullptr, false},
    {"store_page_url", Kind::TEXT, &AppConfig::storePageUrl, nullptr, false},
    {"package_id", Kind::TEXT, &AppConfig::packageId, nullptr, false},
    {"web_client_id", Kind::TEXT, &AppConfig::webClientId, nullptr, false},
    {"ad_game_id", Kind::TEXT, &AppConfig::adGameId, nullptr, false},
    {"ad_rewarded_unit", Kind::TEXT, &AppConfig::adRewardedUnit, nullptr, false},
    {"ad_interstitial_unit", Kind::TEXT, &AppConfig::adInterstitialUnit, nullptr, false},
    {"payment_url", Kind::TEXT, &AppConfig::paymentUrl, nullptr, false},
    {"picture_url1", Kind::TEXT, &AppConfig::pictureUrl1, nullptr, false},
    {"picture_url2", Kind::TEXT, &AppConfig::pictureUrl2, nullptr, false},
    {"picture_url3", Kind::TEXT, &AppConfig::pictureUrl3, nullptr, false},
    {"picture_url4", Kind::TEXT, &AppConfig::pictureUrl4, nullptr, false},
    {"picture_url5", Kind::TEXT, &AppConfig::pictureUrl5, nullptr, false},
};

constexpr std::size_t AES_KEY_LENGTH = 32;
constexpr std::size_t AES_IV_LENGTH = 16;

const Key* FindKey(std::string_view name) {
    for (const auto& key : KEYS) {
        if (name == key.name) return &key;
    }
    return nullptr;
}

bool IsPort(std::string_view text) {
    // The limit of five digits comes before std::stoi, which therefore cannot overflow: "65536"
    // gets through to the range test and fails there, "123456" is refused here.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535;
}

bool IsPrintableAscii(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned (not
    // below 0x7f). In a text that passes, the byte count equals the character count.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Applies one textual value (an override, or a file value already turned into text); empty on success.
std::string Assign(AppConfig& config, const Key& key, std::string_view value) {
    switch (key.kind) {
        case Kind::FLAG:
            // Exact match: "True" or "yes" is an error rather than false.
            if (value == "true" || value == "1") {
                config.*key.flag = true;
            } else if (value == "false" || value == "0") {
                config.*key.flag = false;
            } else {
                return std::string(key.name) + " must be true or false";
            }
            return {};
        case Kind::PORT:
            if (!IsPort(value)) return std::string(key.name) + " must be a port number from 1 to 65535";
            config.*key.text = std::string(value);
            return {};
        case Kind::TEXT:
            config.*key.text = std::string(value);
            return {};
    }
    return {};
}

std::string AssignFromToml(AppConfig& config, const Key& key, const toml::node& node) {
    if (key.kind == Kind::FLAG) {
        // is_boolean keeps the file strict: 1 or a quoted "true" is refused here, though an
        // override may say true as 1.
        if (const auto flag = node.value<bool>(); flag && node.is_boolean()) {
            config.*key.flag = *flag;
            return {};
        }
        return std::string(key.name) + " must be true or false";
    }
    // A file may give the port as 443 or "443"; both end in the same text check, where -1 fails on
    // its minus sign.
    if (key.kind == Kind::PORT && node.is_integer()) return Assign(config, key, std::to_string(*node.value<std::int64_t>()));
    if (!node.is_string()) return std::string(key.name) + " must be a text";
    return Assign(config, key, *node.value<std::string>());
}

std::string Check(AppConfig& config) {
    while (!config.baseUrl.empty() && config.baseUrl.back() == '/') config.baseUrl.pop_back();
    const std::string_view scheme = "https://";
    if (config.baseUrl.rfind(scheme, 0) != 0 || config.baseUrl.size() == scheme.size()) {
        return "base_url must be \"https://\" followed by the server's host";
    }
    if (config.baseUrl.find_first_of("/?#", scheme.size()) != std::string::npos) {
        return "base_url must hold only the scheme and the host, no path";
    }
    // Built from the trimmed base_url, so exactly one slash joins the two parts.
    if (config.assetUrl.empty()) config.assetUrl = config.baseUrl + "/brisk-images/";
    if (config.aesKey.empty()) return "aes_key is missing (32 characters, the same as the server's)";
    if (config.aesIv.empty()) return "aes_iv is missing (16 characters, the same as the server's)";
    if (config.aesKey.size() != AES_KEY_LENGTH || !IsPrintableAscii(config.aesKey)) {
        return "aes_key must be exactly 32 ASCII characters";
    }
    if (config.aesIv.size() != AES_IV_LENGTH || !IsPrintableAscii(config.aesIv)) {
        return "aes_iv must be exactly 16 ASCII characters";
    }
    if (!config.caFile.empty()) {
        std::error_code error;
        // With the error_code overload a path that cannot be examined counts as no file instead of
        // throwing.
        if (!std::filesystem::is_regular_file(config.caFile, error)) return "ca_file " + config.caFile + " is not a file";
    }
    return {};
}

AppConfig::LoadResult Failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

const std::vector<std::string>& AppConfig::KeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& key : KEYS) out.emplace_back(key.name);
        return out;
    }();
    return names;
}

AppConfig::LoadResult AppConfig::Load(const std::filesystem::path& file, const std::vector<std::string>& overrides) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure("cannot read the config file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), overrides, file.string());
}

AppConfig::LoadResult AppConfig::Parse(std::string_view tomlText, const std::vector<std::string>& overrides,
                                       std::string_view origin) {
    AppConfig config;
    toml::table table;
    try {
        table = toml::parse(tomlText, origin);
    } catch (const toml::parse_error& error) {
        std::ostringstream message;
        message << origin << ":" << error.source().begin.line << ":" << error.source().begin.column << ": "
                << error.description();
        return Failure(message.str());
    }
    for (const auto& [name, node] : table) {
        // An unknown name is an error, so a misspelt setting does not silently keep its default.
        const Key* key = FindKey(name.str());
        if (!key) return Failure(std::string(origin) + ": unknown setting " + std::string(name.str()));
        if (auto error = AssignFromToml(config, *key, node); !error.empty()) return Failure(std::string(origin) + ": " + error);
    }
    // Overrides come after the file and are applied in order, so they win over it and the last one
    // for a name wins. Check has not run yet, so an override can supply a setting the file lacks.
    for (std::size_t index = 0; index < overrides.size(); ++index) {
        const std::string& entry = overrides[index];
        // The first equals sign splits, so a value may contain more of them: "download_url=x?a=b"
        // sets "x?a=b".
        const auto equals = entry.find('=');
        // The entry itself is not echoed: it may be a mistyped secret.
        if (equals == std::string::npos) return Failure("override " + std::to_string(index + 1) + " is not key=value");
        const std::string name = entry.substr(0, equals);
        const Key* key = FindKey(name);
        if (!key) return Failure("override names an unknown setting " + name);
        if (auto error = Assign(config, *key, std::string_view(entry).substr(equals + 1)); !error.empty()) {
            return Failure("override: " + error);
        }
    }
    if (auto error = Check(config); !error.empty()) return Failure(std::string(origin) + ": " + error);
    return {std::move(config), {}};
}

std::string AppConfig::Describe() const {
    std::ostringstream out;
    for (const auto& key : KEYS) {
        out << key.name << " = ";
        // Tested before the kind, so a secret's text is never written, and an empty one looks the
        // same as a set one.
        if (key.secret) {
            out << "<redacted>";
        } else if (key.kind == Kind::FLAG) {
            out << (this->*key.flag ? "true" : "false");
        } else {
            out << '"' << this->*key.text << '"';
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace tp
