/*
 * Hands out the identifier given at construction until SetIdentifier replaces it, so a test can
 * pose as a different device.
 */
#pragma once

#include "platform/services/DeviceIdService.h"

namespace tp {

// Test twin: a fixed identifier.
class ScriptedDeviceIdService : public DeviceIdService {
public:
    explicit ScriptedDeviceIdService(std::string id = "0123456789abcdef0123456789abcdef") : id_(std::move(id)) {}
    std::string DeviceUniqueIdentifier() override { return id_; }
    void SetIdentifier(std::string id) { id_ = std::move(id); }

private:
    std::string id_;
};

}  // namespace tp
