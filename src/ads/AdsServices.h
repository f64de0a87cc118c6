#pragma once

#include <functional>
#include <string_view>

namespace tp {

class AdService;
class ReachabilityService;

// What the advert components reach outside themselves. Observer pointers; a missing one skips its step.
struct AdsServices {
    AdService* ads = nullptr;
    ReachabilityService* reachability = nullptr;
    // The running platform picks the iOS ids; every other platform the Android ones.
    bool isIOS = false;
    // The log; the session's debug log when empty.
    std::function<void(std::string_view line)> log;

    void Log(std::string_view line) const;
};

}  // namespace tp
