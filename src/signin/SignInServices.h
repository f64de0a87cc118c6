#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tp {

class AnalyticsService;
class SignInService;
class UrlOpenerService;

// What the sign-in reaches outside the session and the engine. Observer pointers; a missing one skips its step
// (logged). The session's own services (settings, device id, toasts, dialogs, the server) come from GameManager.
struct SignInServices {
    SignInService* signIn = nullptr;
    AnalyticsService* analytics = nullptr;
    UrlOpenerService* urlOpener = nullptr;
    // Deployment settings: the mailbox of the unblock mail and the OAuth web client id (empty keeps the
    // placeholder of GoogleLoginManager).
    std::string supportMail;
    std::string webClientId;
    // Put before the device identifier when a Google login finds no stored account id.
    std::string fallbackIdPrefix = "GP_";
    // A uniform integer in [lo, hi); a seeded engine when empty.
    std::function<int(int lo, int hi)> random;
};

}  // namespace tp
