#pragma once

#include "platform/services/ReachabilityService.h"

namespace tp {

// A desktop counts as on a local network unless told it is offline (a setting or a command-line flag).
class DesktopReachabilityService : public ReachabilityService {
public:
    explicit DesktopReachabilityService(bool offline = false) : offline_(offline) {}
    NetworkReachability Reachability() const override {
        return offline_ ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    void SetOffline(bool offline) { offline_ = offline; }

private:
    bool offline_;
};

}  // namespace tp
