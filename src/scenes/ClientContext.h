#pragma once

#include <functional>
#include <string>

#include "core/CoreServices.h"

namespace tp {

class AdService;
class AnalyticsService;
class AppConfig;
class AudioService;
class HttpClient;
class InAppPurchaseService;
class ReachabilityService;
class ShareService;
class SignInService;
class UrlOpenerService;
class VibrationService;
class WebFetcher;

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
    // Plain HTTPS GETs of bytes with progress (pictures, the internet probe).
    WebFetcher* web = nullptr;
    // The read-only data folder shipped with the app (localisation files).
    std::string shippedDataDir;
    // Logs in again after a lost connection (true: the social sign-in); set by whoever owns the login controller.
    std::function<void(bool isFacebookLogin)> relogin;
    // Ends the app (the language switch asks for a restart).
    std::function<void()> quitApp;
    // Games to play by itself through the UI (--autoplay); negative when off.
    int autoplayGames = -1;
    // Taps the guest login by itself, so that a scene that needs a session can be opened from the command line.
    bool signInAsGuest = false;
};

}  // namespace tp
