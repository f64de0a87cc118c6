#pragma once

#include "platform/services/ReachabilityService.h"

namespace tp {

// Test twin: the test flips the network.
class ScriptedReachabilityService : public ReachabilityService {
public:
    NetworkReachability Reachability() const override { return reachability_; }
    void Set(NetworkReachability reachability) { reachability_ = reachability; }

private:
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace tp
