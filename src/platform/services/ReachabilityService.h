#pragma once

namespace tp {

// What kind of network the device can reach.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class ReachabilityService {
public:
    virtual ~ReachabilityService() = default;
    virtual NetworkReachability Reachability() const = 0;
    bool IsReachable() const { return Reachability() != NetworkReachability::NotReachable; }
};

}  // namespace tp
