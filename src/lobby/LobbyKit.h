#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tp {

class GameManager;

// Small session shortcuts the lobby's components share: sounds, the loading overlay, amounts and toasts. Each does
// nothing when the object it needs is missing.
class LobbyKit {
public:
    static void Play(const std::string& sound);
    static void Stop(const std::string& sound);
    static void Loading(bool shown);
    static void Toast(const std::string& message, bool isLong);
    static void Event(const std::string& analyticsEvent);
    // The decimal text as a 64-bit integer; 0 when it is not one.
    static std::int64_t ToInt64(std::string_view text);
    static std::string FormatNumberOnTable(std::int64_t amount);
    static std::string FormatNumber(std::int64_t amount);
    // "03h:59m:58s": the truncated hour, minute and second parts of a number of seconds.
    static std::string Countdown(float seconds);
    static GameManager* Session();
    // A request's transport failure: logged with the endpoint, the long toast "Oh Snap! ...", and the loading
    // overlay hidden when asked.
    static std::function<void(const std::string& error)> TransportFailure(std::string api, bool hideOverlay = false);
    // A uniform integer in [lo, hi] from the given source, or from a seeded engine when it is empty.
    static int Draw(const std::function<int(int lo, int hi)>& random, int lo, int hi);
};

}  // namespace tp
