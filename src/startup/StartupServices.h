#pragma once

#include <functional>
#include <string>

namespace tp {

class ReachabilityService;
class WebFetcher;

// What the start-up components reach outside the session object. Observer pointers, owned by the app (or a
// test); a missing one turns its feature off.
struct StartupServices {
    WebFetcher* web = nullptr;
    ReachabilityService* reachability = nullptr;
    // The public page of the internet probe.
    std::string probeUrl;
    // Logs in again (true: the social sign-in, false: the guest login); set by the login controller's owner.
    std::function<void(bool isFacebookLogin)> relogin;
    // Ends the app (after a language switch).
    std::function<void()> quitApp;
};

}  // namespace tp
