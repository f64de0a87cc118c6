#pragma once

#include "platform/services/ReachabilityService.h"

namespace tp {

// A desktop has no radio to ask, so it counts as on a local network while its requests get through: the last
// request that went out decides (a server answered, or nothing could be reached). Told offline (a setting or a
// command-line flag), it stays offline.
class DesktopReachabilityService : public ReachabilityService {
public:
    explicit DesktopReachabilityService(bool offline = false) : offline_(offline) {}
    NetworkReachability Reachability() const override {
        return offline_ || !lastReached_ ? NetworkReachability::NotReachable
                                         : NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    void SetOffline(bool offline) { offline_ = offline; }
    // The outcome of one request: whether it reached a server.
    void ReportRequest(bool reached) { lastReached_ = reached; }

private:
    bool offline_;
    bool lastReached_ = true;
};

}  // namespace tp
