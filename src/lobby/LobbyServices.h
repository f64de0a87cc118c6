#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tp {

class ShareService;
class UrlOpenerService;
class WebFetcher;

// What the lobby reaches outside the session and the engine. Observer pointers; a missing one skips its step
// (logged). The addresses are deployment settings.
struct LobbyServices {
    UrlOpenerService* urlOpener = nullptr;
    ShareService* share = nullptr;
    WebFetcher* web = nullptr;  // picture downloads (profile photo, promotion)
    std::string privacyUrl;
    std::string facebookPageUrl;
    std::string downloadUrl;
    std::string storePageUrl;  // the package id is appended
    std::string packageId;
    std::string supportMail;
    // A uniform integer in [lo, hi]; a seeded engine when empty.
    std::function<int(int lo, int hi)> random;
    // Seconds since 1970 (UTC) for the bonus reminder; the system clock when empty.
    std::function<std::int64_t()> nowUnixSeconds;
    // Ends the app (exit popup, autoplay).
    std::function<void()> quitApp;
    // Games to play by itself (--autoplay); negative when off.
    int autoplayGames = -1;
    // Picks the first affordable limit table by itself once the listing is in (autoplay, a table asked for on the
    // command line).
    bool findTable = false;

    int Random(int lo, int hi) const;
    std::int64_t NowUnixSeconds() const;
};

}  // namespace tp
