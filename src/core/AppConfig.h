#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

// The client's deployment settings: one TOML file plus command-line overrides ("key=value"). Nothing secret is
// built in; the AES key and IV must come from the file or an override, and Describe never shows them.
class AppConfig {
public:
    struct LoadResult;

    std::string baseUrl;              // "https://" + host, no port, no trailing "/"
    std::string apiPort = "8443";     // port of the HTTPS endpoints
    std::string assetUrl;             // folder of pictures and bundles; default baseUrl + "/brisk-images/"
    std::string aesKey;               // 32 ASCII characters
    std::string aesIv;                // 16 ASCII characters
    std::string caFile;               // extra trusted CA (PEM), added to the system trust store; may be empty
    std::string probeUrl = "https://www.google.com/";  // public page of the internet probe
    bool debug = false;               // switches the debug log on
    std::string pushAppId;            // application id of the push-notification service
    std::string supportMail;          // support mailbox of the mail drafts
    std::string privacyUrl;           // privacy-policy page (About us, Terms and the login terms link)
    std::string facebookPageUrl;      // the game's Facebook page (Like us)
    std::string downloadUrl;          // the game's download link, used in share texts
    std::string storePageUrl;         // app store details page address; the package id is appended
    std::string packageId;            // this app's package id on the store
    std::string webClientId;          // OAuth web client id of the Google sign-in
    std::string adGameId;             // ad service game id
    std::string adRewardedUnit;       // rewarded video ad unit id
    std::string adInterstitialUnit;   // interstitial ad unit id
    std::string paymentUrl;           // the payment provider stand-in of the desktop store; empty: no store
    // The loading screen's five pictures (DownloadManager), fetched one after another; empty: no pictures.
    std::string pictureUrl1, pictureUrl2, pictureUrl3, pictureUrl4, pictureUrl5;

    // Reads the file, then applies the overrides in order, then checks the result.
    static LoadResult Load(const std::filesystem::path& file, const std::vector<std::string>& overrides = {});
    // The same from TOML text; `origin` names the text in error messages.
    static LoadResult Parse(std::string_view tomlText, const std::vector<std::string>& overrides = {},
                            std::string_view origin = "config");

    // Every setting, one "key = value" line each, with the key and IV shown only as "<redacted>".
    std::string Describe() const;

    // The names the file and the overrides accept.
    static const std::vector<std::string>& KeyNames();
};

struct AppConfig::LoadResult {
    std::optional<AppConfig> config;
    std::string error;  // empty on success

    explicit operator bool() const { return config.has_value(); }
};

}  // namespace tp
