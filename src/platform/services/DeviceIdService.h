#pragma once

#include <string>

namespace tp {

// The device's unique identifier: stable for the installation (the login sends it and guests are named by it).
class DeviceIdService {
public:
    virtual ~DeviceIdService() = default;
    virtual std::string DeviceUniqueIdentifier() = 0;
};

}  // namespace tp
