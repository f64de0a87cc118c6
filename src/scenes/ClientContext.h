#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/CoreServices.h"

namespace tp {

class AdService;
class AnalyticsService;
class AppConfig;
class AssetBundleService;
class AudioService;
class HttpClient;
class InAppPurchaseService;
class ReachabilityService;
class ShareService;
class SignInService;
class UrlOpenerService;
class VibrationService;
class WebFetcher;
class WebViewService;

// Everything the game's scene builders and controllers reach outside the engine, owned by the app (or a test) and
// handed to the builders. Observer pointers: the owner outlives the engine's nodes. A null service means the
// feature that needs it is off (logged where it matters), never a crash.
struct ClientContext {
    const AppConfig* config = nullptr;
    CoreServices core;
    HttpClient* http = nullptr;
    AnalyticsService* analytics = nullptr;
    ReachabilityService* reachability = nullptr;
    UrlOpenerService* urlOpener = nullptr;
    AudioService* audio = nullptr;
    VibrationService* vibration = nullptr;
    AdService* ads = nullptr;
    // The phone's account sign-in (the local account stand-in on the desktop).
    SignInService* signIn = nullptr;
    // The app store's purchases (the payment provider stand-in on the desktop); null: nothing can be bought.
    InAppPurchaseService* purchases = nullptr;
    // The share sheet (the lobby's share buttons); null: sharing is off.
    ShareService* share = nullptr;
    // The in-app browser window (the live dealer); null: off.
    WebViewService* webView = nullptr;
    // The cache of downloaded gift bundles; null: the emoticon gifts are off.
    AssetBundleService* bundles = nullptr;
    // Plain HTTPS GETs of bytes with progress (pictures, the internet probe).
    WebFetcher* web = nullptr;
    // The read-only data folder shipped with the app (localisation files).
    std::string shippedDataDir;
    // Logs in again after a lost connection (true: the social sign-in); set by whoever owns the login controller.
    std::function<void(bool isFacebookLogin)> relogin;
    // Ends the app (the language switch asks for a restart).
    std::function<void()> quitApp;
    // Games still to play by itself through the UI (--autoplay); negative when off. The table's autoplay counts it
    // down, so the lobby it returns to knows whether the run is over.
    int autoplayGames = -1;
    // Andar Bahar rounds to play by themselves through the UI, then the app ends (--autoplay-andar-bahar); negative
    // when off.
    int andarBaharRounds = -1;
    // The lobby picks an affordable table by itself, as a player would (--scene TableScene, --autoplay).
    bool findTable = false;
    // Ends the app with a failure code (autoplay: a game that does not end in time).
    std::function<void(int exitCode, const std::string& why)> failApp;
    // One "KEY VALUE" line on standard output for scripts and tests (the table's messages); null: silent.
    std::function<void(std::string_view key, std::string_view value)> statusLine;
    // Taps the guest login by itself, so that a scene that needs a session can be opened from the command line.
    bool signInAsGuest = false;
};

}  // namespace tp
